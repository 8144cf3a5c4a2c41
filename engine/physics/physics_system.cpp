#include <box2d/b2_time_of_impact.h>

#include <algorithm>
#include <map>

#include "engine/core/scene.hpp"
#include "engine/physics/internal.hpp"

namespace pf {

using namespace phys;

namespace {

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

enum class EventKind : uint8_t { Collision, TriggerEnter, TriggerExit };

// A contact change seen during a step, delivered after it. Weak references: a callback may
// destroy what a later event names.
struct ContactEvent {
  EventKind kind;
  std::weak_ptr<Component> a, b;
  Vec2 point, relativeVelocity;  // b's velocity minus a's
};

}  // namespace

struct PhysicsSystem::Impl : b2ContactListener, b2DestructionListener {
  b2World world{b2Vec2(0.0f, -9.81f)};
  std::vector<PhysicsBody*> bodies;  // creation order; null slots until compacted
  bool holes = false;
  size_t liveBodies = 0;
  std::vector<HingeJoint2D*> joints;
  std::vector<Rigidbody2D*> moves;  // kinematic MovePosition targets for the next step
  std::vector<ContactEvent> events;
  // Touching fixture pairs per collider pair, for colliders made of several fixtures, so that
  // moving from one piece to the next is not a new contact.
  std::map<std::pair<const Collider2D*, const Collider2D*>, int> pairs;
  b2Body* groundBody = nullptr;
  uint64_t serial = 0;

  Impl() {
    world.SetContinuousPhysics(false);  // see sweepFast
    world.SetContactListener(this);
    world.SetDestructionListener(this);
  }

  void compact() {
    if (!holes) return;
    bodies.erase(std::remove(bodies.begin(), bodies.end(), nullptr), bodies.end());
    for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->slot = i;
    holes = false;
  }

  // +1 or -1 on a multi-fixture pair; true when the pair as a whole began or ended.
  bool countPair(const Collider2D* a, const Collider2D* b, int delta) {
    if (!a->live_.multi && !b->live_.multi) return true;
    auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    if (delta > 0) return ++pairs[key] == 1;
    auto it = pairs.find(key);
    if (it == pairs.end()) return true;
    if (--it->second > 0) return false;
    pairs.erase(it);
    return true;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture *fa = contact->GetFixtureA(), *fb = contact->GetFixtureB();
    Collider2D *a = colliderOf(fa), *b = colliderOf(fb);
    if (!a || !b || !countPair(a, b, +1)) return;
    ContactEvent& e = events.emplace_back();
    bool trigger = fa->IsSensor() || fb->IsSensor();
    e.kind = trigger ? EventKind::TriggerEnter : EventKind::Collision;
    e.a = a->weak_from_this();
    e.b = b->weak_from_this();
    if (!trigger) {
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      b2Body *ba = fa->GetBody(), *bb = fb->GetBody();
      b2Vec2 p = contact->GetManifold()->pointCount > 0 ? wm.points[0]
                                                        : 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
      e.point = fromB2(p);
      e.relativeVelocity = fromB2(bb->GetLinearVelocityFromWorldPoint(p) - ba->GetLinearVelocityFromWorldPoint(p));
    }
  }

  void EndContact(b2Contact* contact) override {
    b2Fixture *fa = contact->GetFixtureA(), *fb = contact->GetFixtureB();
    Collider2D *a = colliderOf(fa), *b = colliderOf(fb);
    if (!a || !b || !countPair(a, b, -1)) return;
    if (!fa->IsSensor() && !fb->IsSensor()) return;
    ContactEvent& e = events.emplace_back();
    e.kind = EventKind::TriggerExit;
    e.a = a->weak_from_this();
    e.b = b->weak_from_this();
  }

  // Half the thickness of a body's solid shapes: a body that moves less than that in a step
  // cannot pass through anything.
  static float halfThickness(b2Body* b) {
    float half = b2_maxFloat;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      const b2Shape* s = f->GetShape();
      if (s->GetType() == b2Shape::e_circle) {
        half = std::min(half, s->m_radius);
      } else if (s->GetType() == b2Shape::e_polygon) {
        // The inscribed half-width, bounded by the distance from the centroid to each side.
        auto* poly = static_cast<const b2PolygonShape*>(s);
        for (int i = 0; i < poly->m_count; ++i)
          half = std::min(half, b2Dot(poly->m_normals[i], poly->m_vertices[i] - poly->m_centroid) + poly->m_radius);
      } else {
        half = 0;  // edges and chains have no inside
      }
    }
    return half;
  }

  // A body's sweep over the step just taken: from the pose it was handed or last wrote back
  // to where Box2D left it.
  static b2Sweep sweepOf(b2Body* b, const PhysicsBody* r) {
    if (b->GetType() == b2_staticBody) r = nullptr;  // stays put (and keeps no start pose)
    b2Sweep s;
    s.localCenter = b->GetLocalCenter();
    b2Transform from(b2Vec2(r ? r->bodyX : b->GetPosition().x, r ? r->bodyY : b->GetPosition().y),
                     b2Rot(r ? r->bodyAngle : b->GetAngle()));
    s.c0 = b2Mul(from, s.localCenter);
    s.a0 = from.q.GetAngle();
    s.c = b->GetWorldCenter();
    s.a = b->GetAngle();
    s.alpha0 = 0;
    return s;
  }

  // A ball moving less than its radius in a step ends it on the near side of even a wall with
  // no thickness, and the contact pushes it back out; half of that leaves a margin.
  static constexpr float kSweepShare = 0.5f;

  // Continuous collision only where a body is fast enough to pass through something: Box2D's
  // own sweeps every awake dynamic body against every static one and rescans all contacts for
  // each impact, so that a pile of balls costs more than the balls and never sleeps. After a
  // discrete step, a dynamic body that moved more than kSweepShare of its half thickness is swept
  // against the static and kinematic shapes along its path and put back at the first impact; the
  // next step's contact stops it there.
  //
  // Those shapes are the body's contacts: after a step Box2D holds one for every pair of
  // fixtures (and chain segments) whose fattened boxes overlap, and the path's box lies inside
  // the body's fattened one. Pairs Box2D never lets collide (filtered, or joined without
  // collision) have no contact and are not swept against either.
  void sweepFast() {
    for (PhysicsBody* r : bodies) {
      if (!r || !r->body) continue;
      b2Body* b = r->body;
      if (b->GetType() != b2_dynamicBody || !b->IsAwake() || !b->IsEnabled()) continue;
      b2Vec2 d = b->GetPosition() - b2Vec2(r->bodyX, r->bodyY);
      float half = halfThickness(b);
      if (half == b2_maxFloat || d.LengthSquared() <= kSweepShare * kSweepShare * half * half) continue;
#ifdef B2_BODY_FIXED_CONTACT_COUNT
      // A ball falling in a crowd has dozens of contacts, all with other balls: walking them
      // to find none is most of the sweep's cost.
      if (b->GetFixedContactCount() == 0) continue;
#endif
      bool swept = false;
      b2Sweep mine;
      float first = 1;
      for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
        b2Body* o = ce->other;
        if (o->GetType() == b2_dynamicBody) continue;
        b2Contact* c = ce->contact;
        bool isA = c->GetFixtureA()->GetBody() == b;
        b2Fixture* f = isA ? c->GetFixtureA() : c->GetFixtureB();
        b2Fixture* g = isA ? c->GetFixtureB() : c->GetFixtureA();
        if (f->IsSensor() || g->IsSensor()) continue;
        if (!swept) {
          mine = sweepOf(b, r);
          swept = true;
        }
        b2TOIInput in;
        in.proxyA.Set(f->GetShape(), isA ? c->GetChildIndexA() : c->GetChildIndexB());
        in.proxyB.Set(g->GetShape(), isA ? c->GetChildIndexB() : c->GetChildIndexA());
        in.sweepA = mine;
        in.sweepB = sweepOf(o, reinterpret_cast<const PhysicsBody*>(o->GetUserData().pointer));
        in.tMax = first;
        b2TOIOutput out;
        b2TimeOfImpact(&out, &in);
        // Already touching at the start: the contact solver has that pair in hand.
        if (out.state == b2TOIOutput::e_touching && out.t > 0 && out.t < first) first = out.t;
      }
      if (first >= 1) continue;
      b2Transform at;
      mine.GetTransform(&at, first);
      b->SetTransform(at.p, at.q.GetAngle());
    }
  }

  // Only when Box2D removes something implicitly (a body destroyed under a joint).
  void SayGoodbye(b2Joint* joint) override {
    if (auto* hj = reinterpret_cast<HingeJoint2D*>(joint->GetUserData().pointer)) {
      hj->live_.joint = nullptr;
      hj->live_.dirty = true;
    }
  }
  void SayGoodbye(b2Fixture* fixture) override {
    if (Collider2D* c = colliderOf(fixture)) {
      auto& v = c->live_.fixtures;
      v.erase(std::remove(v.begin(), v.end(), fixture), v.end());
    }
  }
};

PhysicsSystem::PhysicsSystem() : context_(&EngineContext::Current()), impl_(std::make_unique<Impl>()) {
  context_->physics = this;
}

PhysicsSystem::~PhysicsSystem() {
  // Components that outlive the world must not reach into it.
  for (PhysicsBody* r : impl_->bodies) {
    if (!r) continue;
    for (Collider2D* c : r->colliders) {
      c->live_.fixtures.clear();
      c->live_.rec = nullptr;
    }
    r->colliders.clear();
    r->body = nullptr;
    r->system = nullptr;
  }
  for (HingeJoint2D* j : impl_->joints) {
    j->live_.joint = nullptr;
    j->live_.system = nullptr;
    j->live_.registered = false;
  }
  impl_->world.SetContactListener(nullptr);
  impl_->world.SetDestructionListener(nullptr);
  if (context_->physics == this) context_->physics = nullptr;
}

b2World* PhysicsSystem::world() { return &impl_->world; }
size_t PhysicsSystem::bodyCount() const { return impl_->liveBodies; }
uint64_t PhysicsSystem::nextSerial() { return ++impl_->serial; }

Vec2 PhysicsSystem::gravity() const { return fromB2(impl_->world.GetGravity()); }
void PhysicsSystem::setGravity(Vec2 g) {
  if (!finite(g)) throw std::invalid_argument("gravity must be finite");
  impl_->world.SetGravity(toB2(g));
}

b2Body* PhysicsSystem::ground() {
  if (!impl_->groundBody) {
    b2BodyDef def;
    impl_->groundBody = impl_->world.CreateBody(&def);
  }
  return impl_->groundBody;
}

void PhysicsSystem::addBody(PhysicsBody* rec) {
  rec->slot = impl_->bodies.size();
  impl_->bodies.push_back(rec);
  ++impl_->liveBodies;
}

void PhysicsSystem::removeBody(PhysicsBody* rec) {
  auto& v = impl_->bodies;
  if (rec->slot < v.size() && v[rec->slot] == rec) {
    v[rec->slot] = nullptr;
    impl_->holes = true;
    --impl_->liveBodies;
  }
}

void PhysicsSystem::addJoint(HingeJoint2D* j) { impl_->joints.push_back(j); }
void PhysicsSystem::removeJoint(HingeJoint2D* j) {
  auto& v = impl_->joints;
  v.erase(std::remove(v.begin(), v.end(), j), v.end());
}
void PhysicsSystem::queueMove(Rigidbody2D* rb) { impl_->moves.push_back(rb); }

namespace {

// Box2D does not wake bodies when a static or kinematic one is placed somewhere new; the
// balls resting on a pin that slides away must fall.
void wakeAround(b2World& world, b2Body* body) {
  for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
  struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      b2Body* b = f->GetBody();
      if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
      return true;
    }
  } waker;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) world.QueryAABB(&waker, f->GetAABB(i));
}

}  // namespace

void PhysicsSystem::syncBody(PhysicsBody& r) {
  b2Body* b = r.body;
  if (!b || !b->IsEnabled()) return;
  Pose p = WorldPose(r.object);
  if (!same(p.pos, r.pos) || !same(p.rot, r.rot)) {
    r.pos = p.pos;
    r.rot = p.rot;
    if (!finite(p.pos) || !std::isfinite(p.rot)) {
      if (!r.badPoseLogged)
        Log::Error("physics: '" + r.object->path() + "' has a non-finite transform; its body stays where it was");
      r.badPoseLogged = true;
    } else {
      r.badPoseLogged = false;
      b->SetTransform(toB2(p.pos), p.rot * kDegToRad);
      r.bodyX = b->GetPosition().x;
      r.bodyY = b->GetPosition().y;
      r.bodyAngle = b->GetAngle();
      if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
      else wakeAround(impl_->world, b);
    }
  }
  bool scaled = !same(p.scale, r.scale);
  if (scaled || r.childColliders > 0) {
    r.scale = p.scale;
    for (size_t i = 0; i < r.colliders.size(); ++i) {
      Collider2D* c = r.colliders[i];
      if (c->needsRebuild()) {
        c->destroyFixtures();
        c->buildFixtures();
      }
    }
  }
}

void PhysicsSystem::SyncTransforms() {
  impl_->compact();
  // Every step asks this of every body and almost every answer is "unchanged": that check
  // stays here, inline; syncBody does the rest (and looks again) for the few others.
  for (PhysicsBody* r : impl_->bodies) {
    const b2Body* b = r->body;
    if (!b || !b->IsEnabled()) continue;
    Pose p = WorldPose(r->object);
    if (same(p.pos, r->pos) && same(p.rot, r->rot) && same(p.scale, r->scale) && r->childColliders == 0) continue;
    syncBody(*r);
  }
}

void PhysicsSystem::FixedStep(float dt) {
  Impl& m = *impl_;
  SyncTransforms();
  for (size_t i = 0; i < m.joints.size(); ++i) m.joints[i]->sync();
  for (Rigidbody2D* rb : m.moves) {
    b2Body* b = rb->live_.rec.body;
    if (!b || !rb->live_.moveTarget || b->GetType() != b2_kinematicBody || dt <= 0) continue;
    b2Vec2 d = toB2(*rb->live_.moveTarget) - b->GetPosition();
    if (d.Length() >= 0.99f * b2_maxTranslation) {
      // Box2D caps a step's travel: a longer move is a jump.
      rb->transform().setPosition({rb->live_.moveTarget->x, rb->live_.moveTarget->y, rb->transform().position().z});
      syncBody(rb->live_.rec);
      rb->live_.moveTarget.reset();
      continue;
    }
    rb->live_.savedVelocity = fromB2(b->GetLinearVelocity());
    b->SetLinearVelocity(1.0f / dt * d);
  }

  m.world.Step(dt, velocityIterations, positionIterations);
  m.sweepFast();

  for (Rigidbody2D* rb : m.moves) {
    if (b2Body* b = rb->live_.rec.body; b && rb->live_.moveTarget && b->GetType() == b2_kinematicBody)
      b->SetLinearVelocity(toB2(rb->live_.savedVelocity));
    rb->live_.moveTarget.reset();
  }
  m.moves.clear();

  // Moving bodies hand their pose to their transforms (world to local through the parent).
  for (PhysicsBody* r : m.bodies) {
    if (!r || !r->moves) continue;
    const b2Body* b = r->body;
    const b2Vec2& bp = b->GetPosition();
    float angle = b->GetAngle();
    if (same(bp.x, r->bodyX) && same(bp.y, r->bodyY) && same(angle, r->bodyAngle)) continue;
    r->bodyX = bp.x;
    r->bodyY = bp.y;
    r->bodyAngle = angle;
    float deg = angle * kRadToDeg;
    Transform& t = r->object->transform;
    if (const Transform* parent = t.parent()) {
      Vec2 local = parent->InverseTransformPoint({bp.x, bp.y});
      t.localPosition.x = local.x;
      t.localPosition.y = local.y;
      t.localRotation = deg - parent->rotation();
      Pose wp = WorldPose(r->object);
      r->pos = wp.pos;
      r->rot = wp.rot;
    } else {
      t.localPosition.x = bp.x;
      t.localPosition.y = bp.y;
      t.localRotation = deg;
      r->pos = {bp.x, bp.y};
      r->rot = deg;
    }
  }
}

namespace {

bool receiving(const Collider2D* c) {
  const GameObject* o = c->gameObject();
  return o && o->activeInHierarchy() && !o->isDestroyed() && c->isActiveAndEnabled();
}

// Runs `call` on every active, enabled component of the collider's object and, when its
// rigidbody sits on another object, on that object's components too.
template <class F>
void deliver(Collider2D* self, const char* hook, F&& call) {
  GameObject* objs[2] = {self->gameObject(), nullptr};
  if (Rigidbody2D* rb = self->attachedRigidbody(); rb && rb->gameObject() != objs[0]) objs[1] = rb->gameObject();
  for (GameObject* o : objs) {
    if (!o) continue;
    const auto& comps = o->components();
    size_t n = comps.size();  // components added by a callback wait for the next contact
    for (size_t i = 0; i < n && i < comps.size(); ++i) {
      if (!o->activeInHierarchy() || o->isDestroyed()) break;
      Component* c = comps[i].get();
      if (!c->isActiveAndEnabled()) continue;
      Scene::Guard(c, hook, [&] { call(c); });
    }
  }
}

Collision2D collisionFor(Collider2D* self, Collider2D* other, Vec2 point, Vec2 relVel) {
  Collision2D col;
  col.collider = other;
  col.gameObject = other->gameObject();
  col.rigidbody = other->attachedRigidbody();
  col.otherCollider = self;
  col.point = point;
  col.relativeVelocity = relVel;
  return col;
}

}  // namespace

void PhysicsSystem::AfterPhysics() {
  auto& events = impl_->events;
  // Callbacks may add events (a disabled collider ends its trigger contacts): index, not iterate.
  for (size_t i = 0; i < events.size(); ++i) {
    ContactEvent e = std::move(events[i]);
    std::shared_ptr<Component> sa = e.a.lock(), sb = e.b.lock();
    if (!sa || !sb) continue;
    auto* a = static_cast<Collider2D*>(sa.get());
    auto* b = static_cast<Collider2D*>(sb.get());
    switch (e.kind) {
      case EventKind::Collision: {
        if (!receiving(a) || !receiving(b)) break;
        Collision2D ca = collisionFor(a, b, e.point, e.relativeVelocity);
        deliver(a, "OnCollisionEnter2D", [&](Component* c) { c->OnCollisionEnter2D(ca); });
        if (!receiving(a) || !receiving(b)) break;
        Collision2D cb = collisionFor(b, a, e.point, e.relativeVelocity * -1.0f);
        deliver(b, "OnCollisionEnter2D", [&](Component* c) { c->OnCollisionEnter2D(cb); });
        break;
      }
      case EventKind::TriggerEnter:
        if (!receiving(a) || !receiving(b)) break;
        deliver(a, "OnTriggerEnter2D", [&](Component* c) { c->OnTriggerEnter2D(b); });
        if (!receiving(a) || !receiving(b)) break;
        deliver(b, "OnTriggerEnter2D", [&](Component* c) { c->OnTriggerEnter2D(a); });
        break;
      case EventKind::TriggerExit:
        // The other side may have left by being switched off: the side still there hears it.
        if (receiving(a)) deliver(a, "OnTriggerExit2D", [&](Component* c) { c->OnTriggerExit2D(b); });
        if (receiving(b)) deliver(b, "OnTriggerExit2D", [&](Component* c) { c->OnTriggerExit2D(a); });
        break;
    }
  }
  events.clear();
}

// ---- point queries ----

std::vector<Collider2D*> PhysicsSystem::OverlapPointAll(Vec2 world) {
  std::vector<Collider2D*> out;
  if (!finite(world)) return out;
  SyncTransforms();
  struct Finder : b2QueryCallback {
    b2Vec2 p;
    std::vector<Collider2D*>* out;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = colliderOf(f);
      if (c && f->TestPoint(p) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
      return true;
    }
  } finder;
  finder.p = toB2(world);
  finder.out = &out;
  b2AABB box;
  box.lowerBound = finder.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = finder.p + b2Vec2(1e-4f, 1e-4f);
  impl_->world.QueryAABB(&finder, box);
  // Nearest the camera first, then the one attached last.
  std::vector<std::pair<float, Collider2D*>> keyed;
  for (Collider2D* c : out) keyed.emplace_back(c->transform().position().z, c);
  std::sort(keyed.begin(), keyed.end(), [](auto& x, auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return x.second->live_.serial > y.second->live_.serial;
  });
  for (size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
  return out;
}

Collider2D* PhysicsSystem::OverlapPoint(Vec2 world) {
  auto all = OverlapPointAll(world);
  return all.empty() ? nullptr : all.front();
}

Collider2D* Physics2D::OverlapPoint(Vec2 world) {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->OverlapPoint(world) : nullptr;
}
std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 world) {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->OverlapPointAll(world) : std::vector<Collider2D*>{};
}
Vec2 Physics2D::gravity() {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->gravity() : Vec2{0, -9.81f};
}
void Physics2D::setGravity(Vec2 g) {
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->setGravity(g);
}

}  // namespace pf
