#pragma once
// 2D physics on Box2D: rigid bodies, colliders, hinge joints, contact messages and point
// queries. Only engine/physics/*.cpp include Box2D; the types below only name its handles.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/link.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/engine.hpp"

class b2Body;
class b2Fixture;
class b2Joint;
class b2World;

namespace pf {

class Rigidbody2D;
class Collider2D;
class HingeJoint2D;
class PhysicsSystem;

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr const char* names[] = {"Dynamic", "Kinematic", "Static"};
  static constexpr int count = 3;
};

enum class ForceMode2D { Force = 0, Impulse = 1 };

// An axis-aligned box in world units.
struct Bounds2D {
  Vec2 min, max;
  Vec2 center() const { return (min + max) * 0.5f; }
  Vec2 size() const { return max - min; }
  Vec2 extents() const { return size() * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// A solid contact as one side sees it: `collider` is the other side, `otherCollider` ours.
struct Collision2D {
  Collider2D* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // the other's body; null for a lone static collider
  Collider2D* otherCollider = nullptr;
  Vec2 point;             // first contact point, world
  Vec2 relativeVelocity;  // the other's velocity at the point minus ours
};

// Keeps runtime state out of component copies (templates, clones start fresh).
template <class T>
struct Fresh : T {
  Fresh() = default;
  Fresh(const Fresh&) : T() {}
  Fresh& operator=(const Fresh&) { return *this; }
};

// One Box2D body and the object whose transform it follows or drives. A Rigidbody2D owns one;
// a collider with no Rigidbody2D above it owns a static one.
struct PhysicsBody {
  PhysicsSystem* system = nullptr;
  b2Body* body = nullptr;
  GameObject* object = nullptr;
  Rigidbody2D* rigidbody = nullptr;
  std::vector<Collider2D*> colliders;  // attached, in attach order
  int childColliders = 0;              // attached colliders on objects below `object`
  bool moves = false;                  // dynamic or kinematic: writes its pose back
  // Object pose last handed to or read from the body (change detection on the transform side).
  Vec2 pos, scale{1, 1};
  float rot = 0;
  // Body pose last written to the transform (change detection on the Box2D side).
  float bodyX = 0, bodyY = 0, bodyAngle = 0;
  bool badPoseLogged = false;
  size_t slot = 0;  // index in the system's body list
};

// ---- Rigidbody2D ----

class Rigidbody2D : public Component {
 public:
  RigidbodyType2D bodyType() const { return bodyType_; }
  void setBodyType(RigidbodyType2D type);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);
  // The body's mass (the set mass, or the one from the colliders' density).
  float mass() const;
  void setMass(float mass);  // 0: from density
  float linearDrag() const { return linearDrag_; }
  void setLinearDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag);
  bool fixedRotation() const { return fixedRotation_; }
  void setFixedRotation(bool on);
  bool bullet() const { return bullet_; }
  void setBullet(bool on);
  bool simulated() const { return simulated_; }
  void setSimulated(bool on);

  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degreesPerSecond);
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  // Kinematic bodies travel there during the next step (pushing what is in the way); other
  // bodies are placed there at once.
  void MovePosition(Vec2 position);
  Vec2 position() const;  // world, of the body
  float rotation() const;  // world, degrees
  bool IsAwake() const;
  void WakeUp();
  void Sleep();

  b2Body* body() const { return live_.rec.body; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Rigidbody2D() override;

  template <class B>
  static void Describe(B& t);

 private:
  friend class Collider2D;
  friend class HingeJoint2D;
  friend class PhysicsSystem;
  // The nearest Rigidbody2D on `o` or above it that is not being torn down.
  static Rigidbody2D* Nearest(GameObject* o);
  bool ensureBody();
  void applyMass();
  void applyEnabled();
  void destroyBody();

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  float gravityScale_ = 1;
  float mass_ = 0;
  float linearDrag_ = 0;
  float angularDrag_ = 0;
  bool fixedRotation_ = false;
  Vec2 startVelocity_;
  float startAngularVelocity_ = 0;  // degrees per second
  bool bullet_ = false;
  bool simulated_ = true;
  struct Live {
    PhysicsBody rec;
    bool destroying = false;
    std::optional<Vec2> moveTarget;
    Vec2 savedVelocity;
  };
  Fresh<Live> live_;
};

// ---- colliders ----

struct ShapeBuild;  // defined where shapes are built

class Collider2D : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  float friction() const { return friction_; }
  void setFriction(float f);
  float bounciness() const { return bounciness_; }
  void setBounciness(float b);
  float density() const { return density_; }
  void setDensity(float d);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);

  // The Rigidbody2D this collider moves with, or null for a static collider.
  Rigidbody2D* attachedRigidbody() const;
  // World box around the shape (the object's position when it has no shape in the world).
  Bounds2D bounds() const;
  bool OverlapPoint(Vec2 world) const;
  b2Body* body() const { return live_.rec ? live_.rec->body : nullptr; }
  size_t fixtureCount() const { return live_.fixtures.size(); }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~Collider2D() override;

  template <class B>
  static void Describe(B& t);

 protected:
  // Re-creates the fixtures after a shape value changed.
  void shapeChanged();
  // Adds this collider's Box2D shapes (validated) to `b`.
  virtual void buildShapes(ShapeBuild& b) const;

 private:
  friend class Rigidbody2D;
  friend class PhysicsSystem;
  friend struct ShapeBuild;
  void attach();
  void detach();
  void buildFixtures();
  void destroyFixtures();
  bool needsRebuild() const;
  void applyMaterial();

  bool isTrigger_ = false;
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  Vec2 offset_;
  struct Live {
    PhysicsBody* rec = nullptr;            // the body the fixtures sit on
    std::unique_ptr<PhysicsBody> own;      // our static body, when no Rigidbody2D is above
    std::vector<b2Fixture*> fixtures;
    uint64_t serial = 0;                   // attach order, for point queries
    bool multi = false;                    // more than one fixture: contacts are counted per pair
    // What the fixtures were built from (change detection).
    Vec2 builtScale, builtRelPos, builtRelScale;
    float builtRelRot = 0;
  };
  Fresh<Live> live_;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius() const { return radius_; }
  void setRadius(float r);
  template <class B>
  static void Describe(B& t);

 protected:
  void buildShapes(ShapeBuild& b) const override;

 private:
  float radius_ = 0.5f;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  float edgeRadius() const { return edgeRadius_; }
  void setEdgeRadius(float r);
  template <class B>
  static void Describe(B& t);

 protected:
  void buildShapes(ShapeBuild& b) const override;

 private:
  Vec2 size_{1, 1};
  float edgeRadius_ = 0;
};

// Any simple polygon in local coordinates; concave or large ones are split into convex pieces.
class PolygonCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> pts);  // throws std::invalid_argument on a bad polygon
  template <class B>
  static void Describe(B& t);

 protected:
  void buildShapes(ShapeBuild& b) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// A polyline of solid two-sided segments.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> pts);  // throws std::invalid_argument on a bad polyline
  float edgeRadius() const { return edgeRadius_; }
  void setEdgeRadius(float r);
  template <class B>
  static void Describe(B& t);

 protected:
  void buildShapes(ShapeBuild& b) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius_ = 0;
};

// ---- HingeJoint2D ----

// Pins this object's Rigidbody2D to a connected body, or to the world, at an anchor. The
// Box2D joint is (re)built before the next step after any change.
class HingeJoint2D : public Component {
 public:
  Rigidbody2D* connectedBody() const { return connectedBody_.get(); }
  void setConnectedBody(Rigidbody2D* rb);
  Vec2 anchor() const { return anchor_; }
  void setAnchor(Vec2 a);
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(Vec2 a);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void setAutoConfigureConnectedAnchor(bool on);
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool on);
  bool useLimits() const { return useLimits_; }
  void setUseLimits(bool on);
  float lowerAngle() const { return lowerAngle_; }
  float upperAngle() const { return upperAngle_; }
  void setLimits(float lowerDegrees, float upperDegrees);
  Rigidbody2D* attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }
  float jointAngle() const;  // degrees, of this body relative to the connected one
  b2Joint* joint() const { return live_.joint; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~HingeJoint2D() override;

  template <class B>
  static void Describe(B& t);

 private:
  friend class PhysicsSystem;
  friend class Rigidbody2D;
  void markDirty() { live_.dirty = true; }
  void sync();  // builds the joint when needed
  void release();  // destroys the Box2D joint

  Link<Rigidbody2D> connectedBody_;
  Vec2 anchor_;
  Vec2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  bool useLimits_ = false;
  float lowerAngle_ = 0, upperAngle_ = 0;
  struct Live {
    PhysicsSystem* system = nullptr;
    b2Joint* joint = nullptr;
    bool dirty = true;
    bool registered = false;
    bool warned = false;
    const Rigidbody2D* builtConnected = nullptr;
  };
  Fresh<Live> live_;
};

// ---- the system ----

class PhysicsSystem : public EngineSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;
  static PhysicsSystem* Current() { return EngineContext::Current().physics; }

  void FixedStep(float dt) override;
  void AfterPhysics() override;

  Vec2 gravity() const;
  void setGravity(Vec2 g);
  // Hands changed transforms to the bodies now rather than at the next step.
  void SyncTransforms();
  Collider2D* OverlapPoint(Vec2 world);
  std::vector<Collider2D*> OverlapPointAll(Vec2 world);

  b2World* world();
  size_t bodyCount() const;

  // The contact solver's passes per step. Balls on the boards rest on few contacts each and
  // the game steps at 30 Hz; half of Box2D's usual 8 and 3 keep piles and pins as firm
  // (every stored solution wins on 30 seeds) and the solver was most of each step.
  static constexpr int kVelocityIterations = 4, kPositionIterations = 2;
  int velocityIterations = kVelocityIterations;
  int positionIterations = kPositionIterations;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class HingeJoint2D;
  struct Impl;
  void addBody(PhysicsBody* rec);
  void removeBody(PhysicsBody* rec);
  void addJoint(HingeJoint2D* j);
  void queueMove(Rigidbody2D* rb);
  void removeJoint(HingeJoint2D* j);
  b2Body* ground();
  uint64_t nextSerial();
  void syncBody(PhysicsBody& rec);
  EngineContext* context_;
  std::unique_ptr<Impl> impl_;
};

// Queries on the current engine's physics world.
struct Physics2D {
  // The collider at a world point (triggers included): the one nearest the camera (lowest z),
  // and of those the one attached last. Null when there is none.
  static Collider2D* OverlapPoint(Vec2 world);
  static std::vector<Collider2D*> OverlapPointAll(Vec2 world);  // in the same order
  static Vec2 gravity();
  static void setGravity(Vec2 g);
};

// Shape checks shared by content validation and the run-time setters: an error message, or
// nothing when the shape is good.
std::optional<std::string> CheckPolygonPoints(const std::vector<Vec2>& pts);
std::optional<std::string> CheckEdgePoints(const std::vector<Vec2>& pts);

}  // namespace pf
