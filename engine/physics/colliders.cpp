/*
 * Turns collider components into Box2D fixtures and keeps the two in step. Enabling a collider
 * attaches it to the nearest rigidbody's body, or failing that to a static body of its own, and
 * builds its fixtures there; disabling takes them away again. The shape classes override
 * buildShapes, which puts Box2D shapes in the body's frame into a ShapeBuild, and the base class
 * makes fixtures from them. Material setters patch the live fixtures in place, whereas geometry
 * setters destroy and rebuild them.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/physics/internal.hpp"
#include "engine/core/content_limits.hpp"

namespace pf {

using namespace phys;

namespace {

// The finite test is needed beside the sign test because NaN < 0 is false. Zero is accepted.
void requireNonNegative(float v, const char* what) {
  if (!std::isfinite(v) || v < 0) throw std::invalid_argument(std::string(what) + " must be finite and not negative");
}

}  // namespace

// Logs and nothing more: the caller must itself skip add() for the bad shape.
void ShapeBuild::reject(const std::string& why) const {
  GameObject* o = collider->gameObject();
  Log::Error("physics: " + collider->typeName() + " on '" + (o ? o->path() : "?") + "': " + why +
             "; that shape is left out");
}

// ---- Collider2D ----

void Collider2D::setIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  applyMaterial();
}
void Collider2D::setFriction(float f) {
  requireNonNegative(f, "friction");
  friction_ = f;
  applyMaterial();
}
void Collider2D::setBounciness(float b) {
  requireNonNegative(b, "bounciness");
  bounciness_ = b;
  applyMaterial();
}
void Collider2D::setDensity(float d) {
  requireNonNegative(d, "density");
  density_ = d;
  applyMaterial();
}
void Collider2D::setOffset(Vec2 o) {
  if (!finite(o)) throw std::invalid_argument("offset must be finite");
  offset_ = o;
  shapeChanged();
}

// Copies the stored settings onto the live fixtures without a rebuild. While detached there are no
// fixtures to patch, and buildFixtures reads the same members later.
void Collider2D::applyMaterial() {
  for (b2Fixture* f : live_.fixtures) {
    f->SetSensor(isTrigger_);
    f->SetFriction(friction_);
    f->SetRestitution(bounciness_);
    f->SetDensity(density_);
  }
  // Box2D does not recompute a body's mass when a fixture's density is set, so the rigidbody has
  // to apply it. A collider on its own static body has no mass to update.
  if (!live_.fixtures.empty())
    if (Rigidbody2D* rb = live_.rec ? live_.rec->rigidbody : nullptr) rb->applyMass();
}

// Does nothing while detached, as attach() builds from the current members anyway.
void Collider2D::shapeChanged() {
  if (!live_.rec) return;
  destroyFixtures();
  buildFixtures();
}

// The base class adds no shape, so a plain Collider2D attaches without fixtures.
void Collider2D::buildShapes(ShapeBuild&) const {}

// Once attached, this reports the body really in use, which is null for a collider on its own
// static body. Before that it looks up the rigidbody the collider would find.
Rigidbody2D* Collider2D::attachedRigidbody() const {
  if (live_.rec) return live_.rec->rigidbody;
  return gameObject() ? Rigidbody2D::Nearest(gameObject()) : nullptr;
}

// Chooses the body, joins its collider list and builds fixtures, in that order, since
// buildFixtures reaches the body through live_.rec. A second call while attached returns early, so
// the collider is never listed twice.
void Collider2D::attach() {
  PhysicsSystem* sys = PhysicsSystem::Current();
  if (!sys || live_.rec || !gameObject()) return;
  if (!live_.serial) live_.serial = sys->nextSerial();
  Rigidbody2D* rb = Rigidbody2D::Nearest(gameObject());
  if (rb && rb->ensureBody()) {
    // Borrowed from the rigidbody, unlike live_.own, so this pointer must be cleared by detach()
    // before the rigidbody goes.
    live_.rec = &rb->live_.rec;
  } else {
    // The static body is made on first need and then kept, disabled, between enables.
    if (!live_.own) {
      live_.own = std::make_unique<PhysicsBody>();
      PhysicsBody& r = *live_.own;
      Pose p = WorldPose(gameObject());
      b2BodyDef def;
      def.type = b2_staticBody;
      // Box2D asserts on a non-finite position or angle, so the definition keeps its zero defaults
      // in that case. The record below still stores the real pose, bad values included.
      if (finite(p.pos) && std::isfinite(p.rot)) {
        def.position = toB2(p.pos);
        def.angle = p.rot * kDegToRad;
      } else {
        Log::Error("physics: '" + gameObject()->path() + "' has a non-finite transform; its collider is placed at the origin");
        r.badPoseLogged = true;
      }
      def.userData.pointer = reinterpret_cast<uintptr_t>(&r);
      r.system = sys;
      r.object = gameObject();
      r.pos = p.pos;
      r.rot = p.rot;
      r.scale = p.scale;
      r.body = sys->world()->CreateBody(&def);
      sys->addBody(&r);
    } else if (live_.own->body) {
      // The object may have moved while the body was disabled, hence the sync after switching it
      // on.
      live_.own->body->SetEnabled(true);
      sys->syncBody(*live_.own);
    }
    live_.rec = live_.own.get();
  }
  PhysicsBody& r = *live_.rec;
  r.colliders.push_back(this);
  // Counts colliders that sit on another object than the body's own. detach() must use the same
  // test, or the count drifts.
  if (gameObject() != r.object) ++r.childColliders;
  buildFixtures();
}

// Fixtures go first because destroyFixtures needs live_.rec, which is cleared further down. An own
// body is just disabled, ready for the next attach(), while a rigidbody gets its mass applied
// again without this collider.
void Collider2D::detach() {
  PhysicsBody* r = live_.rec;
  if (!r) return;
  destroyFixtures();
  auto& v = r->colliders;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  if (gameObject() != r->object) --r->childColliders;
  live_.rec = nullptr;
  if (r == live_.own.get()) {
    if (r->body) r->body->SetEnabled(false);
  } else if (r->rigidbody) {
    r->rigidbody->applyMass();
  }
}

// Gathers the scales, lets the subclass fill the ShapeBuild, then creates one fixture per shape.
// It appends to live_.fixtures, so the old ones must already be destroyed.
void Collider2D::buildFixtures() {
  PhysicsBody* r = live_.rec;
  if (!r || !r->body || !gameObject()) return;
  ShapeBuild b;
  b.collider = this;
  b.bodyObject = r->object;
  Pose bp = WorldPose(r->object);
  b.bodyScale = bp.scale;
  Vec2 s = bp.scale;
  bool child = gameObject() != r->object;
  Pose chain;
  if (child) {
    chain = ChainPose(gameObject(), r->object);
    s = {s.x * chain.scale.x, s.y * chain.scale.y};
  }
  // Circles and rounded edges cannot be stretched, so the larger axis counts, sign ignored. With a
  // body scale of (2, 1) and a child scale of (1, -3), s is (2, -3) and radiusScale is 3.
  b.radiusScale = std::max(std::fabs(s.x), std::fabs(s.y));
  buildShapes(b);

  // Remembers the scale and child pose the fixtures were built from; needsRebuild() compares
  // against these.
  live_.builtScale = bp.scale;
  if (child) {
    live_.builtRelPos = chain.pos;
    live_.builtRelRot = chain.rot;
    live_.builtRelScale = chain.scale;
  }
  live_.multi = b.shapes.size() > 1;
  b2FixtureDef def;
  def.density = density_;
  def.friction = friction_;
  def.restitution = bounciness_;
  def.isSensor = isTrigger_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  // CreateFixture clones the shape, so pointing def at a local one is enough.
  for (auto& shape : b.shapes) {
    std::visit([&](const auto& sh) { def.shape = &sh; }, shape);
    live_.fixtures.push_back(r->body->CreateFixture(&def));
  }
  if (r->rigidbody) r->rigidbody->applyMass();
}

// If the body is already gone, its fixtures went with it and the list is simply cleared.
void Collider2D::destroyFixtures() {
  PhysicsBody* r = live_.rec;
  if (r && r->body)
    for (b2Fixture* f : live_.fixtures) r->body->DestroyFixture(f);
  live_.fixtures.clear();
  live_.multi = false;
}

// Fixtures live in the body's frame, so moving or turning the body needs no rebuild; a new scale
// or a child shifted relative to the body does. Call it while attached, since live_.rec is not
// checked.
bool Collider2D::needsRebuild() const {
  const PhysicsBody* r = live_.rec;
  if (!same(live_.builtScale, r->scale)) return true;
  if (gameObject() == r->object) return false;
  Pose c = ChainPose(gameObject(), r->object);
  return !same(c.pos, live_.builtRelPos) || !same(c.rot, live_.builtRelRot) || !same(c.scale, live_.builtRelScale);
}

void Collider2D::OnEnable() { attach(); }
void Collider2D::OnDisable() { detach(); }

// The record leaves the system before its body is destroyed, so the system never lists a dead
// body. Running it twice does no harm: the second call finds nothing left.
void Collider2D::OnDestroy() {
  detach();
  if (live_.own) {
    PhysicsBody& r = *live_.own;
    if (r.body && r.system) {
      r.system->removeBody(&r);
      r.system->world()->DestroyBody(r.body);
    }
    live_.own.reset();
  }
}

// Covers a collider deleted without OnDestroy. The subclass part is already gone here, and this
// path never calls buildShapes.
Collider2D::~Collider2D() {
  if (live_.rec || live_.own) OnDestroy();
}

// Joins the boxes of the live fixtures, placed by the Box2D body's transform. Without fixtures it
// returns an empty box at the object's position.
Bounds2D Collider2D::bounds() const {
  b2AABB box;
  box.lowerBound.SetZero();
  box.upperBound.SetZero();
  bool any = false;
  for (b2Fixture* f : live_.fixtures) {
    const b2Shape* s = f->GetShape();
    const b2Transform& xf = f->GetBody()->GetTransform();
    b2AABB a;
    for (int i = 0; i < s->GetChildCount(); ++i) {
      s->ComputeAABB(&a, xf, i);
      // Box2D pads polygons and edges with a skin; bounds are of the drawn shape.
      if (s->GetType() != b2Shape::e_circle) {
        // Just the standard skin is removed, so an edge radius still counts: a box 1 wide with
        // edgeRadius 0.1 reports 1.2 at scale 1.
        b2Vec2 skin(b2_polygonRadius, b2_polygonRadius);
        a.lowerBound += skin;
        a.upperBound -= skin;
      }
      if (!any) box = a;
      else box.Combine(a);
      any = true;
    }
  }
  if (!any) {
    Vec2 p = gameObject() ? WorldPose(gameObject()).pos : Vec2{};
    return {p, p};
  }
  return {fromB2(box.lowerBound), fromB2(box.upperBound)};
}

// Box2D never finds a point inside an edge shape, so this is false for edge colliders.
bool Collider2D::OverlapPoint(Vec2 world) const {
  b2Vec2 p = toB2(world);
  for (b2Fixture* f : live_.fixtures)
    if (f->TestPoint(p)) return true;
  return false;
}

// The fields bind straight to the members and not to the setters, so the range checks are repeated
// in validate.
template <class B>
void Collider2D::Describe(B& t) {
  t.field("isTrigger", &Collider2D::isTrigger_);
  t.field("friction", &Collider2D::friction_);
  t.field("bounciness", &Collider2D::bounciness_);
  t.field("density", &Collider2D::density_);
  t.field("offset", &Collider2D::offset_);
  t.validate([](const Collider2D& c, LoadContext& ctx) {
    if (c.friction_ < 0) ctx.fail("friction must not be negative");
    if (c.bounciness_ < 0) ctx.fail("bounciness must not be negative");
    if (c.density_ < 0) ctx.fail("density must not be negative");
    if (c.density_ > kMaxBodyValue) ctx.fail("density must be at most 1e6");  // times the area, in floats
  });
}

// ---- circle ----

void CircleCollider2D::setRadius(float r) {
  if (!std::isfinite(r) || r <= 0) throw std::invalid_argument("radius must be positive");
  radius_ = r;
  shapeChanged();
}

void CircleCollider2D::buildShapes(ShapeBuild& b) const {
  b2CircleShape c;
  // map() adds the offset, so the local origin is the circle's centre.
  c.m_p = b.map({0, 0});
  c.m_radius = radius_ * b.radiusScale;
  // A zero scale on both axes gives radius 0 and ends here; with one zero axis the other still
  // gives a size.
  if (!c.m_p.IsValid() || !std::isfinite(c.m_radius) || c.m_radius <= 0) {
    b.reject("the circle has no size at this scale (radius " + std::to_string(c.m_radius) + ")");
    return;
  }
  b.add(c);
}

template <class B>
void CircleCollider2D::Describe(B& t) {
  t.template base<Collider2D>();
  t.field("radius", &CircleCollider2D::radius_);
  t.validate([](const CircleCollider2D& c, LoadContext& ctx) {
    if (!std::isfinite(c.radius_) || c.radius_ <= 0) ctx.fail("radius must be positive");
  });
}

// ---- box ----

void BoxCollider2D::setSize(Vec2 s) {
  if (!finite(s) || s.x <= 0 || s.y <= 0) throw std::invalid_argument("box size must be positive");
  size_ = s;
  shapeChanged();
}
void BoxCollider2D::setEdgeRadius(float r) {
  requireNonNegative(r, "edgeRadius");
  edgeRadius_ = r;
  shapeChanged();
}

void BoxCollider2D::buildShapes(ShapeBuild& b) const {
  float hx = size_.x * 0.5f, hy = size_.y * 0.5f;
  // Corners are mapped one by one, so a child's rotation and uneven scale carry through. A
  // mirrored scale reverses their order, which Set tolerates because it computes the hull itself.
  b2Vec2 v[4] = {b.map({-hx, -hy}), b.map({hx, -hy}), b.map({hx, hy}), b.map({-hx, hy})};
  if (!ConvexPieceOk(v, 4)) {
    b.reject("the box is too small or flat at this scale");
    return;
  }
  b2PolygonShape p;
  p.Set(v, 4);
  // Rounds the box outwards, on top of the skin polygons have by default.
  p.m_radius = b2_polygonRadius + edgeRadius_ * b.radiusScale;
  b.add(p);
}

template <class B>
void BoxCollider2D::Describe(B& t) {
  t.template base<Collider2D>();
  t.field("size", &BoxCollider2D::size_);
  t.field("edgeRadius", &BoxCollider2D::edgeRadius_);
  t.validate([](const BoxCollider2D& c, LoadContext& ctx) {
    if (!(c.size_.x > 0 && c.size_.y > 0)) ctx.fail("box size must be positive in both axes");
    if (c.edgeRadius_ < 0) ctx.fail("edgeRadius must not be negative");
  });
}

// ---- polygon ----

void PolygonCollider2D::setPoints(std::vector<Vec2> pts) {
  // Checked before the move, so a refused list leaves the old points and fixtures untouched.
  if (auto err = CheckPolygonPoints(pts)) throw std::invalid_argument("polygon: " + *err);
  points_ = std::move(pts);
  shapeChanged();
}

// Splits in local space and maps each piece afterwards. A failed split yields no shapes, while a
// single bad piece is skipped and the others stay. The fixed buffer relies on Decompose keeping
// pieces to 8 points.
void PolygonCollider2D::buildShapes(ShapeBuild& b) const {
  std::vector<std::vector<Vec2>> pieces;
  if (!Decompose(points_, pieces)) {
    b.reject("the polygon cannot be split into convex pieces");
    return;
  }
  b2Vec2 v[b2_maxPolygonVertices];
  for (auto& piece : pieces) {
    int n = static_cast<int>(piece.size());
    for (int i = 0; i < n; ++i) v[i] = b.map(piece[static_cast<size_t>(i)]);
    if (!ConvexPieceOk(v, n)) {
      b.reject("a polygon piece is too small or flat at this scale");
      continue;
    }
    b2PolygonShape p;
    p.Set(v, n);
    b.add(p);
  }
}

template <class B>
void PolygonCollider2D::Describe(B& t) {
  t.template base<Collider2D>();
  t.field("points", &PolygonCollider2D::points_);
  t.validate([](const PolygonCollider2D& c, LoadContext& ctx) {
    if (auto err = CheckPolygonPoints(c.points_)) ctx.fail("points: " + *err);
  });
}

// ---- edge ----

void EdgeCollider2D::setPoints(std::vector<Vec2> pts) {
  if (auto err = CheckEdgePoints(pts)) throw std::invalid_argument("edge: " + *err);
  points_ = std::move(pts);
  shapeChanged();
}
void EdgeCollider2D::setEdgeRadius(float r) {
  requireNonNegative(r, "edgeRadius");
  edgeRadius_ = r;
  shapeChanged();
}

void EdgeCollider2D::buildShapes(ShapeBuild& b) const {
  // Separate two-sided segments: a Box2D chain collides from one side only.
  bool rejected = false;
  // Writing i + 1 < size() avoids unsigned wrap on an empty list; 4 points give 3 segments.
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    b2Vec2 v1 = b.map(points_[i]), v2 = b.map(points_[i + 1]);
    // Segments within Box2D's slop are treated as having no length; both sides are squared to
    // avoid a root.
    if (!v1.IsValid() || !v2.IsValid() || b2DistanceSquared(v1, v2) <= b2_linearSlop * b2_linearSlop) {
      // Logged once per build, however many segments fail.
      if (!rejected) b.reject("an edge segment is too short at this scale");
      rejected = true;
      continue;
    }
    b2EdgeShape e;
    e.SetTwoSided(v1, v2);
    e.m_radius = b2_polygonRadius + edgeRadius_ * b.radiusScale;
    b.add(e);
  }
}

template <class B>
void EdgeCollider2D::Describe(B& t) {
  t.template base<Collider2D>();
  t.field("points", &EdgeCollider2D::points_);
  t.field("edgeRadius", &EdgeCollider2D::edgeRadius_);
  t.validate([](const EdgeCollider2D& c, LoadContext& ctx) {
    if (auto err = CheckEdgePoints(c.points_)) ctx.fail("points: " + *err);
    if (c.edgeRadius_ < 0) ctx.fail("edgeRadius must not be negative");
  });
}

PF_REGISTER_COMPONENT(Collider2D, [](auto& t) { Collider2D::Describe(t); });
PF_REGISTER_COMPONENT(CircleCollider2D, [](auto& t) { CircleCollider2D::Describe(t); });
PF_REGISTER_COMPONENT(BoxCollider2D, [](auto& t) { BoxCollider2D::Describe(t); });
PF_REGISTER_COMPONENT(PolygonCollider2D, [](auto& t) { PolygonCollider2D::Describe(t); });
PF_REGISTER_COMPONENT(EdgeCollider2D, [](auto& t) { EdgeCollider2D::Describe(t); });

}  // namespace pf
