/*
 * Keeps a Box2D revolute joint matched to a hinge component. Box2D fixes a joint's bodies, anchors
 * and collision flag at creation, so those setters just mark the hinge dirty and sync() later
 * destroys and recreates the joint; limits are changed on the live one. Enabling registers the
 * hinge with the physics system but creates no joint, which waits for sync() to find both bodies
 * ready.
 */
#include <stdexcept>

#include "engine/physics/internal.hpp"

namespace pf {

using namespace phys;

void HingeJoint2D::setConnectedBody(Rigidbody2D* rb) {
  connectedBody_.set(rb);
  markDirty();
}
void HingeJoint2D::setAnchor(Vec2 a) {
  if (!finite(a)) throw std::invalid_argument("anchor must be finite");
  anchor_ = a;
  markDirty();
}
void HingeJoint2D::setConnectedAnchor(Vec2 a) {
  if (!finite(a)) throw std::invalid_argument("connectedAnchor must be finite");
  connectedAnchor_ = a;
  markDirty();
}
// While this is on, sync() overwrites connectedAnchor_ on each rebuild.
void HingeJoint2D::setAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  markDirty();
}
void HingeJoint2D::setEnableCollision(bool on) {
  enableCollision_ = on;
  markDirty();
}
// Without a joint the value is just stored, and sync() passes it on at creation.
void HingeJoint2D::setUseLimits(bool on) {
  useLimits_ = on;
  if (auto* j = static_cast<b2RevoluteJoint*>(live_.joint)) j->EnableLimit(on);
}
// Angles are in degrees here and in radians in Box2D. Equal limits are allowed.
void HingeJoint2D::setLimits(float lower, float upper) {
  if (!std::isfinite(lower) || !std::isfinite(upper) || lower > upper)
    throw std::invalid_argument("hinge limits must be finite with lowerAngle <= upperAngle");
  lowerAngle_ = lower;
  upperAngle_ = upper;
  if (auto* j = static_cast<b2RevoluteJoint*>(live_.joint)) j->SetLimits(lower * kDegToRad, upper * kDegToRad);
}

// Measured from the bodies' relative angle when the joint was built, so a rebuild starts again at
// 0.
float HingeJoint2D::jointAngle() const {
  auto* j = static_cast<b2RevoluteJoint*>(live_.joint);
  return j ? j->GetJointAngle() * kRadToDeg : 0;
}

// Must run before either body is destroyed: Box2D deletes a body's joints with it, which would
// leave live_.joint dangling. Setting dirty makes the next sync() build afresh.
void HingeJoint2D::release() {
  if (live_.joint && live_.system) live_.system->world()->DestroyJoint(live_.joint);
  live_.joint = nullptr;
  live_.builtConnected = nullptr;
  live_.dirty = true;
}

void HingeJoint2D::sync() {
  // Comparing with builtConnected also catches a connected body that changed without the setter.
  if (live_.joint && !live_.dirty && connectedBody_.get() == live_.builtConnected) return;
  release();
  PhysicsSystem* sys = live_.system;
  if (!sys || !gameObject()) return;
  // Reports a problem once; the flag is reset when a joint is built, so a later failure is logged
  // again.
  auto fail = [&](const std::string& why) {
    if (!live_.warned) Log::Error("physics: HingeJoint2D on '" + gameObject()->path() + "': " + why);
    live_.warned = true;
  };
  Rigidbody2D* own = GetComponent<Rigidbody2D>();
  if (!own) return fail("needs a Rigidbody2D on the same object");
  if (own->live_.destroying || !own->live_.rec.body) return;  // not simulated yet
  Rigidbody2D* conn = connectedBody_.get();
  if (conn == own) return fail("is connected to its own body");
  if (conn && (conn->live_.destroying || !conn->live_.rec.body)) return;  // wait for the body
  b2Body* bodyB = own->live_.rec.body;
  // With no connected body the hinge is pinned to the world through the ground body.
  b2Body* bodyA = conn ? conn->live_.rec.body : sys->ground();

  Vec2 worldAnchor = transform().TransformPoint(anchor_);
  // For an unrotated, unscaled object at (3, 2) with anchor (1, 0) and no connected body, both
  // anchors become (4, 2) in world space.
  if (autoConfigure_)
    connectedAnchor_ = conn ? conn->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
  Vec2 worldConnected = conn ? conn->transform().TransformPoint(connectedAnchor_) : connectedAnchor_;
  if (!finite(worldAnchor) || !finite(worldConnected))
    return fail("its anchors are not finite at this transform");

  b2RevoluteJointDef def;
  def.bodyA = bodyA;
  def.bodyB = bodyB;
  // Box2D bodies have no scale, so the anchors go through world space, where the transforms' scale
  // is already applied.
  def.localAnchorA = bodyA->GetLocalPoint(toB2(worldConnected));
  def.localAnchorB = bodyB->GetLocalPoint(toB2(worldAnchor));
  // The present relative angle becomes zero: with bodyB at 30 degrees and bodyA at 10, the
  // reference is 20 and limits count from there.
  def.referenceAngle = bodyB->GetAngle() - bodyA->GetAngle();
  def.collideConnected = enableCollision_;
  def.enableLimit = useLimits_;
  def.lowerAngle = std::min(lowerAngle_, upperAngle_) * kDegToRad;
  def.upperAngle = std::max(lowerAngle_, upperAngle_) * kDegToRad;
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  live_.joint = sys->world()->CreateJoint(&def);
  live_.builtConnected = conn;
  live_.dirty = false;
  live_.warned = false;
}

void HingeJoint2D::OnEnable() {
  PhysicsSystem* sys = PhysicsSystem::Current();
  if (!sys) return;
  live_.system = sys;
  live_.dirty = true;
  // The registered flag stops a repeated enable from adding the hinge twice.
  if (!live_.registered) sys->addJoint(this);
  live_.registered = true;
}

// The joint goes first, while live_.system is still there to destroy it. Later calls do nothing
// more, so OnDestroy and the destructor can reuse this.
void HingeJoint2D::OnDisable() {
  release();
  if (live_.registered && live_.system) live_.system->removeJoint(this);
  live_.registered = false;
}

void HingeJoint2D::OnDestroy() { OnDisable(); }

HingeJoint2D::~HingeJoint2D() {
  if (live_.joint || live_.registered) OnDisable();
}

template <class B>
void HingeJoint2D::Describe(B& t) {
  t.field("connectedBody", &HingeJoint2D::connectedBody_);
  t.field("anchor", &HingeJoint2D::anchor_);
  t.field("connectedAnchor", &HingeJoint2D::connectedAnchor_);
  t.field("autoConfigureConnectedAnchor", &HingeJoint2D::autoConfigure_);
  t.field("enableCollision", &HingeJoint2D::enableCollision_);
  t.field("useLimits", &HingeJoint2D::useLimits_);
  t.field("lowerAngle", &HingeJoint2D::lowerAngle_);
  t.field("upperAngle", &HingeJoint2D::upperAngle_);
  t.validate([](const HingeJoint2D& j, LoadContext& ctx) {
    if (j.lowerAngle_ > j.upperAngle_) ctx.fail("lowerAngle must not be above upperAngle");
  });
}

PF_REGISTER_COMPONENT(HingeJoint2D, [](auto& t) { HingeJoint2D::Describe(t); });

}  // namespace pf
