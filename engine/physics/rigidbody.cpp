/*
 * Ties a component's settings to a Box2D body. The settings sit in fields; ensureBody() builds the
 * body from them once a physics system is current, and later setters pass changes on to it.
 * live_.rec links the two sides: the body's user data points at it and the physics system holds
 * it. destroyBody() takes down joints, colliders and body in that order and bars any rebuilding.
 * Angles are degrees in the component and radians in Box2D.
 */
#include <stdexcept>

#include "engine/physics/internal.hpp"
#include "engine/core/content_limits.hpp"

namespace pf {

using namespace phys;

namespace {

// Values outside the listed ones fall through to dynamic, so Box2D gets a valid type even for an
// odd number.
b2BodyType bodyTypeB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

// Setters call these checks before they store anything, so a rejected value leaves both the field
// and the body as they were.
void requireFinite(Vec2 v, const char* what) {
  if (!finite(v)) throw std::invalid_argument(std::string(what) + " must be finite");
}
void requireFinite(float v, const char* what) {
  if (!std::isfinite(v)) throw std::invalid_argument(std::string(what) + " must be finite");
}
// The isfinite test is needed for NaN, since NaN < 0 is false. Zero passes.
void requireNonNegative(float v, const char* what) {
  if (!std::isfinite(v) || v < 0) throw std::invalid_argument(std::string(what) + " must be finite and not negative");
}

}  // namespace

// Starts at o itself and climbs the parents. A body being destroyed is passed over, so the search
// goes on to another one higher up. A null o gives null.
Rigidbody2D* Rigidbody2D::Nearest(GameObject* o) {
  for (GameObject* a = o; a; a = a->parent())
    for (auto& c : a->components())
      if (auto* rb = ComponentCast<Rigidbody2D>(c.get()))
        if (!rb->live_.destroying) return rb;
  return nullptr;
}

// Does nothing when the body already exists. On false there is no body and live_.rec.system may be
// unset, so callers must stop there.
bool Rigidbody2D::ensureBody() {
  PhysicsBody& r = live_.rec;
  if (r.body) return true;
  PhysicsSystem* sys = PhysicsSystem::Current();
  if (!sys || live_.destroying || !gameObject()) return false;
  GameObject* o = gameObject();
  Pose p = WorldPose(o);
  b2BodyDef def;
  def.type = bodyTypeB2(bodyType_);
  // Box2D asserts on a non-finite position or angle. On failure def keeps its defaults, the origin
  // and angle 0.
  if (finite(p.pos) && std::isfinite(p.rot)) {
    def.position = phys::toB2(p.pos);
    def.angle = p.rot * kDegToRad;
  } else {
    Log::Error("physics: '" + o->path() + "' has a non-finite transform; its body starts at the origin");
    r.badPoseLogged = true;
  }
  def.linearVelocity = phys::toB2(startVelocity_);
  def.angularVelocity = startAngularVelocity_ * kDegToRad;
  def.linearDamping = linearDrag_;
  def.angularDamping = angularDrag_;
  def.fixedRotation = fixedRotation_;
  def.bullet = bullet_;
  def.gravityScale = gravityScale_;
  def.enabled = simulated_ && isActiveAndEnabled();
  // Box2D keeps this raw address, so the record must not move while the body lives.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
  r.system = sys;
  r.object = o;
  r.rigidbody = this;
  r.moves = bodyType_ != RigidbodyType2D::Static;
  r.pos = p.pos;
  r.rot = p.rot;
  r.scale = p.scale;
  r.body = sys->world()->CreateBody(&def);
  // Read back from the body rather than from p, so these match what Box2D really holds, also when
  // the pose was rejected above.
  r.bodyX = r.body->GetPosition().x;
  r.bodyY = r.body->GetPosition().y;
  r.bodyAngle = r.body->GetAngle();
  sys->addBody(&r);
  // Colliders already living on a static body of their own now belong to this body.
  for (Collider2D* c : o->GetComponentsInChildren<Collider2D>())
    if (c->live_.rec && c->live_.rec != &r && Nearest(c->gameObject()) == this) {
      // Nearest() keeps out colliders that sit below a closer Rigidbody2D, and those without a
      // record are left alone. Detaching first takes the collider off its old record before it
      // looks for the new one.
      c->detach();
      c->attach();
    }
  return true;
}

// A mass_ of 0 means the mass follows from the fixtures. ResetMassData comes first so that the
// scaling below starts from the shapes and not from an earlier override.
void Rigidbody2D::applyMass() {
  b2Body* b = live_.rec.body;
  if (!b || b->GetType() != b2_dynamicBody) return;
  b->ResetMassData();
  if (mass_ > 0) {
    b2MassData md;
    b->GetMassData(&md);
    // Inertia grows in step with mass: fixtures giving mass 2 and inertia 3 with mass_ 10 end at
    // inertia 15. This must run before md.mass is overwritten, and the test avoids dividing by
    // zero.
    if (md.mass > 0) md.I *= mass_ / md.mass;
    md.mass = mass_;
    b->SetMassData(&md);
  }
}

void Rigidbody2D::applyEnabled() {
  if (b2Body* b = live_.rec.body) b->SetEnabled(simulated_ && isActiveAndEnabled());
}

void Rigidbody2D::destroyBody() {
  // Set before anything else: from here Nearest() skips this component and ensureBody() refuses to
  // make a new body, which matters when the colliders attach again below.
  live_.destroying = true;
  PhysicsBody& r = live_.rec;
  if (!r.body || !r.system) {
    r.body = nullptr;
    return;
  }
  // Joints first, then the fixtures of attached colliders, then the body.
  for (b2JointEdge* je = r.body->GetJointList(); je;) {
    // The edge is stored inside the joint, so the next one is read before the joint goes.
    b2JointEdge* next = je->next;
    // DestroyBody would free joints still attached, so a joint with an owning component goes
    // through its release() first.
    if (auto* hj = reinterpret_cast<HingeJoint2D*>(je->joint->GetUserData().pointer)) hj->release();
    else r.system->world()->DestroyJoint(je->joint);
    je = next;
  }
  // A copy, because the list is walked while colliders detach and is needed again after the body
  // is gone.
  std::vector<Collider2D*> cols = r.colliders;
  for (Collider2D* c : cols) c->detach();
  // The system lets go of the record while its body is still valid.
  r.system->removeBody(&r);
  r.system->world()->DestroyBody(r.body);
  r.body = nullptr;
  // Colliders that stay (this component alone was destroyed) become static ones.
  for (Collider2D* c : cols)
    if (c->isActiveAndEnabled()) c->attach();
}

// The body outlives a disable, so an existing one only needs its enabled flag and pose brought up
// to date.
void Rigidbody2D::OnEnable() {
  if (!ensureBody()) return;
  applyEnabled();
  live_.rec.system->syncBody(live_.rec);  // it may have been moved while switched off
}

void Rigidbody2D::OnDisable() {
  // The object may still count as active here (it is being destroyed): switch off outright.
  if (b2Body* b = live_.rec.body) b->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() { destroyBody(); }

// Covers a component whose body was not already taken down by OnDestroy().
Rigidbody2D::~Rigidbody2D() {
  if (live_.rec.body) destroyBody();
}

// ---- settings ----

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
  bodyType_ = type;
  if (b2Body* b = live_.rec.body) {
    b->SetType(bodyTypeB2(type));
    live_.rec.moves = type != RigidbodyType2D::Static;
    // SetType makes Box2D recompute the mass from the fixtures, so the chosen mass has to be put
    // back.
    applyMass();
  }
}
void Rigidbody2D::setGravityScale(float s) {
  requireFinite(s, "gravityScale");
  gravityScale_ = s;
  if (b2Body* b = live_.rec.body) b->SetGravityScale(s);
}
// With a body this is the mass in effect, which Box2D gives as 0 for static and kinematic bodies.
// Without one it is the setting, where 0 stands for mass from the fixtures.
float Rigidbody2D::mass() const {
  b2Body* b = live_.rec.body;
  return b ? b->GetMass() : mass_;
}
void Rigidbody2D::setMass(float m) {
  requireNonNegative(m, "mass");
  mass_ = m;
  applyMass();
}
void Rigidbody2D::setLinearDrag(float d) {
  requireNonNegative(d, "linearDrag");
  linearDrag_ = d;
  if (b2Body* b = live_.rec.body) b->SetLinearDamping(d);
}
void Rigidbody2D::setAngularDrag(float d) {
  requireNonNegative(d, "angularDrag");
  angularDrag_ = d;
  if (b2Body* b = live_.rec.body) b->SetAngularDamping(d);
}
void Rigidbody2D::setFixedRotation(bool on) {
  fixedRotation_ = on;
  if (b2Body* b = live_.rec.body) b->SetFixedRotation(on);
}
void Rigidbody2D::setBullet(bool on) {
  bullet_ = on;
  if (b2Body* b = live_.rec.body) b->SetBullet(on);
}
void Rigidbody2D::setSimulated(bool on) {
  simulated_ = on;
  applyEnabled();
}

// ---- motion ----

Vec2 Rigidbody2D::velocity() const {
  b2Body* b = live_.rec.body;
  return b ? fromB2(b->GetLinearVelocity()) : startVelocity_;
}
// startVelocity_ only takes the value while there is no body; ensureBody() hands it over at
// creation.
void Rigidbody2D::setVelocity(Vec2 v) {
  requireFinite(v, "velocity");
  if (b2Body* b = live_.rec.body) b->SetLinearVelocity(phys::toB2(v));
  else startVelocity_ = v;
}
float Rigidbody2D::angularVelocity() const {
  b2Body* b = live_.rec.body;
  return b ? b->GetAngularVelocity() * kRadToDeg : startAngularVelocity_;
}
void Rigidbody2D::setAngularVelocity(float dps) {
  requireFinite(dps, "angularVelocity");
  if (b2Body* b = live_.rec.body) b->SetAngularVelocity(dps * kDegToRad);
  else startAngularVelocity_ = dps;
}
// Without a body the push is dropped, not saved. An impulse changes the velocity at once, so 6 on
// a mass of 2 adds 3, while a force acts over the next step. Both wake the body.
void Rigidbody2D::AddForce(Vec2 f, ForceMode2D mode) {
  requireFinite(f, "force");
  b2Body* b = live_.rec.body;
  if (!b) return;
  if (mode == ForceMode2D::Impulse) b->ApplyLinearImpulseToCenter(phys::toB2(f), true);
  else b->ApplyForceToCenter(phys::toB2(f), true);
}
void Rigidbody2D::MovePosition(Vec2 p) {
  requireFinite(p, "position");
  b2Body* b = live_.rec.body;
  if (b && b->GetType() == b2_kinematicBody) {
    // Queued once: a further call while a target is pending only replaces the target, so the last
    // position wins.
    if (!live_.moveTarget) live_.rec.system->queueMove(this);
    live_.moveTarget = p;
    return;
  }
  // Other bodies jump there at once through the transform, which keeps its z, and the body is then
  // synced to it.
  Transform& t = transform();
  t.setPosition({p.x, p.y, t.position().z});
  if (b) live_.rec.system->syncBody(live_.rec);
}
Vec2 Rigidbody2D::position() const {
  b2Body* b = live_.rec.body;
  if (b) return fromB2(b->GetPosition());
  return gameObject() ? WorldPose(gameObject()).pos : Vec2{};
}
float Rigidbody2D::rotation() const {
  b2Body* b = live_.rec.body;
  if (b) return b->GetAngle() * kRadToDeg;
  return gameObject() ? WorldPose(gameObject()).rot : 0;
}
bool Rigidbody2D::IsAwake() const {
  b2Body* b = live_.rec.body;
  return b && b->IsAwake();
}
void Rigidbody2D::WakeUp() {
  if (b2Body* b = live_.rec.body) b->SetAwake(true);
}
void Rigidbody2D::Sleep() {
  if (b2Body* b = live_.rec.body) b->SetAwake(false);
}

template <class B>
void Rigidbody2D::Describe(B& t) {
  t.field("bodyType", &Rigidbody2D::bodyType_);
  t.field("gravityScale", &Rigidbody2D::gravityScale_);
  t.field("mass", &Rigidbody2D::mass_);
  t.field("linearDrag", &Rigidbody2D::linearDrag_);
  t.field("angularDrag", &Rigidbody2D::angularDrag_);
  t.field("fixedRotation", &Rigidbody2D::fixedRotation_);
  t.field("velocity", &Rigidbody2D::startVelocity_);
  t.field("angularVelocity", &Rigidbody2D::startAngularVelocity_);
  t.field("bullet", &Rigidbody2D::bullet_);
  t.field("simulated", &Rigidbody2D::simulated_);
  t.op("WakeUp", &Rigidbody2D::WakeUp);
  t.op("Sleep", &Rigidbody2D::Sleep);
  t.validate([](const Rigidbody2D& rb, LoadContext& ctx) {
    // Compared as a number, since the loaded value may match no enumerator.
    int type = static_cast<int>(rb.bodyType_);
    if (type < 0 || type > 2) ctx.fail("bodyType must be Dynamic, Kinematic or Static");
    if (rb.mass_ < 0) ctx.fail("mass must not be negative");
    if (rb.linearDrag_ < 0) ctx.fail("linearDrag must not be negative");
    if (rb.angularDrag_ < 0) ctx.fail("angularDrag must not be negative");
    // Box2D works in floats: products of values past these (mass times speed, inertia)
    // overflow to infinity and stop the game in an assertion.
    if (rb.mass_ > kMaxBodyValue) ctx.fail("mass must be at most 1e6");
    if (rb.linearDrag_ > kMaxBodyValue) ctx.fail("linearDrag must be at most 1e6");
    if (rb.angularDrag_ > kMaxBodyValue) ctx.fail("angularDrag must be at most 1e6");
    if (std::abs(rb.gravityScale_) > kMaxBodyValue) ctx.fail("gravityScale must be within ±1e6");
    // Each axis is checked alone, so (1e4, 1e4) passes although its length is about 14142.
    if (std::abs(rb.startVelocity_.x) > kMaxBodySpeed || std::abs(rb.startVelocity_.y) > kMaxBodySpeed)
      ctx.fail("velocity must be within ±1e4 on both axes");
    if (std::abs(rb.startAngularVelocity_) > kMaxBodyValue) ctx.fail("angularVelocity must be within ±1e6");
  });
}

PF_REGISTER_COMPONENT(Rigidbody2D, [](auto& t) { Rigidbody2D::Describe(t); });

}  // namespace pf
