/*
 * Drives the 2D physics layer through a real engine and scene, from contact dispatch and body
 * syncing to joints, point queries, content checks and repeatability. The fixture owns one engine
 * and offers helpers that place objects, balls and boxes; a test then runs frames, which step the
 * physics, and compares transforms, Box2D bodies or the strings gathered by the logging component.
 * Error messages reach the fixture through a log sink, so a test can count them. The content tests
 * need no scene: they build a component from JSON through the registry and expect a load error
 * naming the bad field. Expected positions mostly follow from gravity, speed and a step of 0.02 s.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"

using namespace pf;

namespace {

// Records what reaches an object and runs an optional reaction.
struct ContactLog : Component {
  // One entry per callback in order of arrival, a prefix and the other object's name, so a single
  // comparison checks order, count and partner together.
  std::vector<std::string> seen;
  std::vector<Collision2D> collisions;
  std::function<void(ContactLog&, GameObject* other)> react;
  void OnCollisionEnter2D(const Collision2D& c) override {
    seen.push_back("enter:" + c.gameObject->name());
    collisions.push_back(c);
    // The reaction runs after the entry is stored, so a contact still counts when its reaction
    // destroys or deactivates an object.
    if (react) react(*this, c.gameObject);
  }
  void OnTriggerEnter2D(Collider2D* other) override {
    seen.push_back("trigger:" + other->gameObject()->name());
    if (react) react(*this, other->gameObject());
  }
  // Exits are only recorded; the reaction is not run for them.
  void OnTriggerExit2D(Collider2D* other) override { seen.push_back("exit:" + other->gameObject()->name()); }
};

struct Thrower : Component {
  void OnCollisionEnter2D(const Collision2D&) override { throw std::runtime_error("bad reaction"); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    sink = Log::AddSink([this](LogLevel l, const std::string& t) {
      // Only errors are kept, so tests can compare the exact number of messages without other log
      // levels disturbing the count.
      if (l == LogLevel::Error) errors.push_back(t);
    });
  }
  // The sink's lambda holds this fixture's address, so it must be gone before the fixture and its
  // error list are destroyed.
  void TearDown() override { Log::RemoveSink(sink); }
  // One frame of 0.02 s is exactly one physics step.
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.02);
  }
  // The position is local: with a parent it is an offset in the parent's frame, not a world point.
  GameObject* object(const std::string& name, Vec2 p, GameObject* parent = nullptr) {
    GameObject* o = scene.CreateObject(name, parent);
    o->transform.localPosition = {p.x, p.y, 0};
    return o;
  }
  GameObject* ball(const std::string& name, Vec2 p, float r = 0.5f, GameObject* parent = nullptr) {
    GameObject* o = object(name, p, parent);
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>()->setRadius(r);
    return o;
  }
  // No Rigidbody2D is added, so a box stays put as static scenery until a test moves it or gives
  // it a body.
  GameObject* box(const std::string& name, Vec2 p, Vec2 size, bool trigger = false) {
    GameObject* o = object(name, p);
    auto* c = o->AddComponent<BoxCollider2D>();
    c->setSize(size);
    c->setIsTrigger(trigger);
    return o;
  }
  static Vec2 at(GameObject* o) { return o->transform.position().xy(); }

  std::vector<std::string> errors;
  int sink = 0;
  // Members are built in this order: the scene and physics references below are taken from the
  // engine, so it must be declared before them.
  Engine engine;
  Scene& scene = engine.scene();
  // The pointer is dereferenced at once, so the engine must already hold a PhysicsSystem when its
  // constructor returns.
  PhysicsSystem& physics = *engine.system<PhysicsSystem>();
};

using Strings = std::vector<std::string>;

// ---- continuous collision and sleep ----

// A ball thrown at a thin wall stops in front of it however fast it comes (the sweep is kept
// where one step would carry it past the wall), at every fixed step the game uses.
TEST_F(PhysicsTest, FastBallsDoNotPassThinWalls) {
  struct Case {
    float speed, step, radius, wall;
  };
  for (Case c : {Case{20, 0.02f, 0.4f, 0.2f}, Case{55, 0.0334f, 0.4f, 0.2f}, Case{30, 0.0334f, 0.1f, 0.05f},
                 Case{8, 0.0334f, 0.4f, 0.2f}}) {
    Engine e;
    Scene& sc = e.scene();
    GameObject* w = sc.CreateObject("wall");
    w->transform.localPosition = {5, 0, 0};
    w->AddComponent<BoxCollider2D>()->setSize({c.wall, 4});
    GameObject* b = sc.CreateObject("ball");
    auto* rb = b->AddComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    b->AddComponent<CircleCollider2D>()->setRadius(c.radius);
    e.Frame(c.step);
    rb->setVelocity({c.speed, 0});
    // Unhindered, even the slowest case would travel 8 x 0.0334 x 60 = 16 units, far beyond the
    // wall at 5, so staying short of it means the wall held.
    for (int i = 0; i < 60; ++i) e.Frame(c.step);
    // The limit is the wall's centre. A ball resting against the near face is lower still, for
    // example 5 - 0.1 - 0.4 = 4.5 in the first case.
    EXPECT_LT(b->transform.position().x, 5.0f) << c.speed << " at " << c.step << " s, radius " << c.radius;
  }
}

// Balls dropped into a box at the game's step come to rest and Box2D puts them to sleep (the
// sweep against the floor used to wake every ball of a pile in every step).
TEST_F(PhysicsTest, RestingPileSleeps) {
  // Matches the frame length used below, so that each frame corresponds to one step.
  engine.scene().SetPhysicsStep(0.0334f);
  box("floor", {0, -0.25f}, {6, 0.5f});
  box("left", {-3.25f, 3}, {0.5f, 6});
  box("right", {3.25f, 3}, {0.5f, 6});
  std::vector<GameObject*> balls;
  // Seven balls to a row, 0.8 apart, which is just their diameter, from x = -2.4 to 2.4 between
  // inner wall faces at -3 and 3. Integer division picks the row, so 30 balls make four full rows
  // and two more above.
  for (int i = 0; i < 30; ++i) balls.push_back(ball(std::string("b").append(std::to_string(i)), {-2.4f + (i % 7) * 0.8f, 1 + (i / 7) * 0.9f}, 0.4f));
  for (int i = 0; i < 30 * 8; ++i) engine.Frame(0.0334);
  engine.scene().SetPhysicsStep(0.02f);
  int awake = 0;
  for (GameObject* b : balls) {
    // The floor's top is at 0, so a ball lying on it has its centre at 0.4; anything under 0.3 has
    // sunk in or escaped from the box.
    EXPECT_GT(at(b).y, 0.3f);
    awake += b->GetComponent<Rigidbody2D>()->IsAwake();
  }
  EXPECT_EQ(awake, 0);
}

// ---- bodies and transforms ----

TEST_F(PhysicsTest, DynamicBodyFallsAndWritesWorldPoseThroughItsParent) {
  GameObject* holder = object("holder", {10, 0});
  holder->transform.localRotation = 90;
  GameObject* b = ball("ball", {0, 0}, 0.5f, holder);
  auto* rb = b->GetComponent<Rigidbody2D>();
  rb->setAngularVelocity(90);
  steps(50);  // 1 s
  // Box2D's symplectic Euler: drop = g dt^2 n(n+1)/2.
  EXPECT_NEAR(at(b).x, 10, 1e-4);
  // With dt = 0.02 and n = 50, dt^2 is 0.0004 and n(n+1)/2 is 1275, which gives a drop of about
  // 5.003 rather than the 4.905 of the continuous formula.
  EXPECT_NEAR(at(b).y, -9.81 * 0.0004 * 1275, 1e-3);
  EXPECT_NEAR(b->transform.localPosition.x, -5.003, 1e-3);  // world (0,-5) seen from a parent turned 90
  EXPECT_NEAR(b->transform.localPosition.y, 0, 1e-3);
  // World angle: the parent's 90 degrees plus one second at 90 degrees per second.
  EXPECT_NEAR(b->transform.rotation(), 180, 0.01);
  EXPECT_NEAR(rb->position().y, at(b).y, 1e-5);
}

TEST_F(PhysicsTest, MovedTransformTeleportsBodyKeepingItsVelocity) {
  physics.setGravity({0, 0});
  GameObject* b = ball("ball", {0, 0});
  auto* rb = b->GetComponent<Rigidbody2D>();
  rb->setVelocity({2, 0});
  steps(10);
  EXPECT_NEAR(at(b).x, 0.4, 1e-4);
  b->transform.setPosition({-20, 5, 0});  // a reset point
  steps(1);
  // One step at speed 2 adds 0.04 to the new place, -20 + 0.04. The moved transform therefore has
  // to reach the body before the step, or the body would overwrite it.
  EXPECT_NEAR(rb->position().x, -19.96, 1e-4);
  EXPECT_NEAR(rb->position().y, 5, 1e-5);
  EXPECT_NEAR(rb->velocity().x, 2, 1e-5);
}

TEST_F(PhysicsTest, KinematicBodyMovesByVelocityAndMovePosition) {
  GameObject* k = box("slider", {0, 0}, {1, 1});
  auto* rb = k->AddComponent<Rigidbody2D>();
  rb->setBodyType(RigidbodyType2D::Kinematic);
  rb->setVelocity({1, 0});
  steps(50);
  EXPECT_NEAR(at(k).x, 1, 1e-3);
  EXPECT_NEAR(at(k).y, 0, 1e-6);  // no gravity on kinematic bodies
  rb->MovePosition({1.5f, 0.5f});
  steps(1);
  // The target is hit exactly: the body's own velocity of 1 would have added 0.02, and must not be
  // added to a move that fits in one step.
  EXPECT_NEAR(at(k).x, 1.5f, 1e-3);
  EXPECT_NEAR(at(k).y, 0.5f, 1e-3);
  rb->MovePosition({30, 2});  // further than a step may carry a body: placed there, then moves on
  steps(1);
  // Box2D caps how far a body travels in one step, so the long move is a placement, after which
  // the step adds the body's own 1 x 0.02 to reach 30.02.
  EXPECT_NEAR(at(k).x, 30.02f, 1e-3);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-5);  // its own velocity is back after the move
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransformAndWakesWhatRestsOnIt) {
  GameObject* pin = box("pin", {0, 0}, {2, 0.2f});
  // The pin's top is at 0.1 and the ball's radius is 0.5, so the ball starts 0.01 above its
  // resting height of 0.6 and settles quickly.
  GameObject* b = ball("ball", {0, 0.61f});
  auto* col = pin->GetComponent<BoxCollider2D>();
  b2Body* body = col->body();
  size_t bodies = physics.bodyCount();
  steps(100);
  // The sleep is a precondition. Box2D does not move a sleeping body, so only a ball that was
  // asleep shows that moving the pin wakes it.
  ASSERT_FALSE(b->GetComponent<Rigidbody2D>()->IsAwake()) << "the ball should have come to rest";

  pin->transform.localPosition = {5, 0, 0};
  pin->transform.localRotation = 30;
  steps(1);
  EXPECT_EQ(col->body(), body);  // moved, not re-created
  EXPECT_EQ(physics.bodyCount(), bodies);
  EXPECT_NEAR(body->GetPosition().x, 5, 1e-6);
  EXPECT_NEAR(body->GetAngle() * kRadToDeg, 30, 1e-4);
  EXPECT_NEAR(col->bounds().center().x, 5, 1e-4);
  steps(30);
  // Thirty steps of free fall are about 1.8 units, enough to take the ball from 0.6 to well below
  // 0.
  EXPECT_LT(at(b).y, 0) << "the ball must fall once the pin has slid away";
}

TEST_F(PhysicsTest, DeactivatingAnObjectStopsItsBodyUntilReactivated) {
  GameObject* b = ball("ball", {0, 0});
  steps(10);
  b->SetActive(false);
  Vec2 held = at(b);
  steps(20);
  EXPECT_EQ(at(b), held);
  EXPECT_FALSE(b->GetComponent<Rigidbody2D>()->body()->IsEnabled());
  // A deactivated object's collider must vanish from point queries too, not merely stop moving.
  EXPECT_EQ(Physics2D::OverlapPoint(held), nullptr);
  b->transform.localPosition = {4, 0, 0};  // a restart puts it back somewhere else
  b->SetActive(true);
  // No step runs between activation and this check, so SetActive itself must bring the body to the
  // transform's new place.
  EXPECT_NEAR(b->GetComponent<Rigidbody2D>()->position().x, 4, 1e-6);
  steps(10);
  EXPECT_LT(at(b).y, -0.1f);
}

TEST_F(PhysicsTest, ColliderOnChildMovesWithParentBody) {
  GameObject* body = object("body", {0, 5});
  // Without rotation the shell keeps its offset of (2, 0), so its centre must share the body's
  // height throughout.
  body->AddComponent<Rigidbody2D>()->setFixedRotation(true);
  GameObject* shell = object("shell", {2, 0}, body);
  shell->AddComponent<CircleCollider2D>()->setRadius(0.25f);
  auto* col = shell->GetComponent<CircleCollider2D>();
  // The collider has no body of its own: it finds the Rigidbody2D on its parent and puts its shape
  // on that body.
  EXPECT_EQ(col->attachedRigidbody(), body->GetComponent<Rigidbody2D>());
  EXPECT_EQ(col->body(), body->GetComponent<Rigidbody2D>()->body());
  steps(25);
  Vec2 c = col->bounds().center();
  EXPECT_NEAR(c.x, 2, 1e-3);
  EXPECT_NEAR(c.y, at(body).y, 1e-3);
  EXPECT_LT(at(body).y, 4);
}

// ---- contacts ----

TEST_F(PhysicsTest, SolidContactReachesBothSidesAndTheBodysObject) {
  GameObject* ground = box("ground", {0, 0}, {10, 1});
  ground->AddComponent<Thrower>();  // its failure is logged; the next component still hears
  auto* gLog = ground->AddComponent<ContactLog>();
  GameObject* b = ball("ball", {0, 2});
  auto* bLog = b->AddComponent<ContactLog>();
  // A body whose collider sits on a child: both objects hear the contact.
  GameObject* cart = object("cart", {3, 2});
  cart->AddComponent<Rigidbody2D>();
  auto* cartLog = cart->AddComponent<ContactLog>();
  GameObject* wheel = object("wheel", {0, 0}, cart);
  wheel->AddComponent<CircleCollider2D>();
  auto* wheelLog = wheel->AddComponent<ContactLog>();

  steps(60);
  // One entry although the ball goes on lying there: enter reports the start of touching, not each
  // step of it.
  EXPECT_EQ(bLog->seen, Strings{"enter:ground"});
  ASSERT_EQ(bLog->collisions.size(), 1u);
  const Collision2D& c = bLog->collisions[0];
  // Each receiver gets the contact from its own side: collider is the other party's, otherCollider
  // its own, and rigidbody is the other's body, null for ground that has none.
  EXPECT_EQ(c.collider, ground->GetComponent<BoxCollider2D>());
  EXPECT_EQ(c.otherCollider, b->GetComponent<CircleCollider2D>());
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(c.point.y, 0.5f, 0.05f);
  EXPECT_GT(c.relativeVelocity.y, 1);  // the ground comes up at the falling ball

  // The ground hears the name of the object that carries the collider, so it is the wheel and not
  // the cart that owns the body. The contact is also told once, not once for each of those two.
  EXPECT_EQ(gLog->seen, (Strings{"enter:ball", "enter:wheel"}));
  EXPECT_EQ(gLog->collisions[0].rigidbody, b->GetComponent<Rigidbody2D>());
  EXPECT_EQ(wheelLog->seen, Strings{"enter:ground"});
  EXPECT_EQ(cartLog->seen, Strings{"enter:ground"});
  EXPECT_EQ(errors.size(), 2u);  // the thrower, once per contact
}

// A ball dropped on the seam of two boxes touches both in the same step.
struct Seam {
  // Plain pointers that keep nothing alive: once a callback destroys the ball, its pointer must
  // not be followed any more.
  GameObject *left, *right, *ball;
  ContactLog *leftLog, *rightLog, *ballLog;
};

class SeamTest : public PhysicsTest {
 protected:
  Seam drop() {
    Seam s;
    s.left = box("left", {-0.5f, 0}, {1, 1});
    s.right = box("right", {0.5f, 0}, {1, 1});
    // The boxes meet at x = 0 with their tops at 0.5, so the ball, dropped right over the seam,
    // reaches both when its centre comes down to 0.75.
    s.ball = ball("ball", {0, 1.5f}, 0.25f);
    s.leftLog = s.left->AddComponent<ContactLog>();
    s.rightLog = s.right->AddComponent<ContactLog>();
    s.ballLog = s.ball->AddComponent<ContactLog>();
    return s;
  }
};

TEST_F(SeamTest, CallbackDestroyingTheOtherObjectSkipsItsLaterContacts) {
  Seam s = drop();
  Link<GameObject> ballLink(s.ball);
  // Holds shared ownership of the component, which keeps the ballLog pointer valid for the check
  // after its object is destroyed.
  auto keepLog = s.ballLog->sharedSelf();  // read after the ball is gone
  GameObject* spawned = nullptr;
  auto kill = [&](ContactLog& self, GameObject* other) {
    self.scene()->Destroy(other);
    // Box2D refuses to create bodies while its world is stepping, so this works only if callbacks
    // are delivered outside the step.
    spawned = ball("spawned", {20, 0});  // new bodies during dispatch
  };
  s.leftLog->react = kill;
  s.rightLog->react = kill;
  steps(40);
  // Whichever box is told first destroys the ball, and the other box's contact, though already
  // recorded in the same step, must then be dropped.
  EXPECT_EQ(s.leftLog->seen.size() + s.rightLog->seen.size(), 1u);
  // The ball may hear the first contact before the box destroys it or not at all; the test leaves
  // that order open.
  EXPECT_LE(s.ballLog->seen.size(), 1u);
  EXPECT_FALSE(ballLink);
  ASSERT_NE(spawned, nullptr);
  EXPECT_LT(at(spawned).y, -0.1f);  // the new ball is simulated
}

TEST_F(SeamTest, CallbackDeactivatingItsOwnObjectSkipsItsLaterContacts) {
  Seam s = drop();
  s.ballLog->react = [](ContactLog& self, GameObject*) { self.gameObject()->SetActive(false); };
  steps(40);
  EXPECT_EQ(s.ballLog->seen.size(), 1u);
  // The box in the first contact may be told before or after the ball switches itself off, so zero
  // and one are both accepted; the second box must hear nothing.
  EXPECT_LE(s.leftLog->seen.size() + s.rightLog->seen.size(), 1u);
  Vec2 held = at(s.ball);
  steps(10);
  EXPECT_EQ(at(s.ball), held);
}

TEST_F(PhysicsTest, TriggerBeginsAndEndsOnceEvenAcrossPolygonPieces) {
  GameObject* sensor = box("sensor", {0, 0}, {2, 2}, true);
  auto* sLog = sensor->AddComponent<ContactLog>();
  // A concave trigger is several fixtures; a big ball overlaps them one after another.
  GameObject* cup = object("cup", {10, 0});
  auto* poly = cup->AddComponent<PolygonCollider2D>();
  poly->setPoints({{-2, -2}, {2, -2}, {2, 2}, {1, 2}, {1, -1}, {-1, -1}, {-1, 2}, {-2, 2}});
  poly->setIsTrigger(true);
  // Guards the point of the test: with a single fixture, one enter and one exit would prove
  // nothing about merging the pieces.
  ASSERT_GT(poly->fixtureCount(), 1u);
  auto* cupLog = cup->AddComponent<ContactLog>();

  GameObject* b = ball("ball", {0, 3});
  auto* bLog = b->AddComponent<ContactLog>();
  GameObject* big = ball("big", {10, 5}, 1.5f);
  steps(100);
  EXPECT_EQ(sLog->seen, (Strings{"trigger:ball", "exit:ball"}));
  EXPECT_EQ(bLog->seen, (Strings{"trigger:sensor", "exit:sensor"}));
  // The ball touches and leaves the pieces at different times, so the begins and ends have to be
  // counted per collider: enter at the first overlap, exit after the last.
  EXPECT_EQ(cupLog->seen, (Strings{"trigger:big", "exit:big"}));
  EXPECT_LT(at(big).y, -5);  // triggers do not stop anything
}

TEST_F(PhysicsTest, TriggerHearsExitWhenTheObjectInsideIsDeactivated) {
  GameObject* sensor = box("sensor", {0, 0}, {2, 2}, true);
  auto* sLog = sensor->AddComponent<ContactLog>();
  GameObject* b = ball("ball", {0, 0});
  // Without gravity the ball stays inside the sensor, so the exit below can come only from the
  // deactivation.
  b->GetComponent<Rigidbody2D>()->setGravityScale(0);
  auto* bLog = b->AddComponent<ContactLog>();
  steps(2);
  ASSERT_EQ(sLog->seen, Strings{"trigger:ball"});
  b->SetActive(false);
  steps(1);
  EXPECT_EQ(sLog->seen, (Strings{"trigger:ball", "exit:ball"}));
  EXPECT_EQ(bLog->seen, Strings{"trigger:sensor"});  // inactive: hears nothing more
}

// ---- joints ----

TEST_F(PhysicsTest, HingeHoldsBodyAtDistanceAndDisablingItLetsGo) {
  GameObject* w = ball("weight", {2, 0});
  auto* hinge = w->AddComponent<HingeJoint2D>();
  // The anchor is in the weight's own frame: (2, 0) + (-2, 0) is the origin, leaving a swing of
  // radius 2.
  hinge->setAnchor({-2, 0});  // world (0, 0); the connected anchor is placed there
  steps(100);
  EXPECT_NEAR(hinge->connectedAnchor().x, 0, 1e-5);
  EXPECT_NEAR(at(w).length(), 2, 0.05);
  EXPECT_LT(at(w).y, -0.5f);  // swung down, held
  hinge->setEnabled(false);
  // Disabling removes the Box2D joint at once, without waiting for a step.
  EXPECT_EQ(hinge->joint(), nullptr);
  steps(50);
  EXPECT_LT(at(w).y, -5);
  hinge->setEnabled(true);
  steps(1);
  EXPECT_NE(hinge->joint(), nullptr);
}

TEST_F(PhysicsTest, HingeConnectedAtRunTimeUsesGivenAnchors) {
  GameObject* hook = object("hook", {0, 10});
  hook->AddComponent<Rigidbody2D>()->setBodyType(RigidbodyType2D::Static);
  GameObject* link = box("link", {0, 10}, {0.2f, 1});  // starts on the hook, as a rope's links do
  link->AddComponent<Rigidbody2D>();
  auto* hinge = link->AddComponent<HingeJoint2D>();
  // Must be off for the connected anchor set below to count; the link starts on the hook, so an
  // anchor derived from its present pose would be a different point.
  hinge->setAutoConfigureConnectedAnchor(false);
  hinge->setConnectedBody(hook->GetComponent<Rigidbody2D>());
  hinge->setAnchor({0, 0.5f});
  hinge->setConnectedAnchor({0, -0.5f});
  steps(100);
  EXPECT_NEAR(at(link).x, 0, 0.05);
  // The joint lies at 10 - 0.5 = 9.5 on the hook, and the link's own anchor is 0.5 above its
  // centre, so the link hangs at 9.0.
  EXPECT_NEAR(at(link).y, 9.0, 0.05);
  scene.Destroy(hook);
  steps(1);
  // Destroying the hook must clear the hinge's reference, so that the link is not left pointing at
  // a dead body.
  EXPECT_EQ(hinge->connectedBody(), nullptr);
}

// ---- queries ----

TEST_F(PhysicsTest, OverlapPointFindsNearestColliderIncludingTriggers) {
  GameObject* wall = box("wall", {0, 0}, {2, 2});
  GameObject* pad = object("pad", {0.5f, 0});
  pad->transform.localPosition.z = -1;  // nearer the camera
  auto* padCol = pad->AddComponent<CircleCollider2D>();
  padCol->setIsTrigger(true);
  GameObject* off = box("off", {0, 0}, {2, 2});
  off->SetActive(false);
  // This box and the inactive one above cover the same area as the wall, so a query that forgot
  // either check would return extra colliders.
  box("disabled", {0, 0}, {2, 2})->GetComponent<BoxCollider2D>()->setEnabled(false);
  auto* wallCol = wall->GetComponent<BoxCollider2D>();

  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0}), padCol);
  EXPECT_EQ(Physics2D::OverlapPoint({-0.8f, 0}), wallCol);
  EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
  // The full list is ordered the same way as the single query, nearest first: the pad at z = -1,
  // then the wall at z = 0.
  EXPECT_EQ(Physics2D::OverlapPointAll({0.5f, 0}), (std::vector<Collider2D*>{padCol, wallCol}));
  // Same depth: the collider attached last is on top.
  GameObject* later = box("later", {0, 0}, {1, 1});
  EXPECT_EQ(Physics2D::OverlapPoint({-0.3f, -0.3f}), later->GetComponent<BoxCollider2D>());
  // A transform moved this frame is seen without waiting for a step.
  wall->transform.localPosition = {10, 0, 0};
  // The wall now spans x from 9 to 11. The query must bring the body up to date itself, since no
  // frame has run since the move.
  EXPECT_EQ(Physics2D::OverlapPoint({10.5f, 0}), wallCol);
  EXPECT_TRUE(wallCol->OverlapPoint({10.5f, 0}));
}

TEST_F(PhysicsTest, ConcaveAndLargePolygonsAreSplitIntoSolidPieces) {
  GameObject* cup = object("cup", {0, 0});
  auto* poly = cup->AddComponent<PolygonCollider2D>();
  poly->setPoints({{-2, -2}, {2, -2}, {2, 2}, {1, 2}, {1, -1}, {-1, -1}, {-1, 2}, {-2, 2}});
  // Filling the outline as its convex hull would cover this point, so a miss shows that the
  // concave shape was really split.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0.5f}), nullptr);  // the notch is open
  EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 1.5f}), poly);
  EXPECT_EQ(Physics2D::OverlapPoint({0, -1.5f}), poly);
  GameObject* b = ball("ball", {0, 4}, 0.4f);
  steps(100);
  // The notch floor is at y = -1 and the ball's radius is 0.4, which puts its centre at -0.6.
  EXPECT_NEAR(at(b).y, -0.6f, 0.05f);  // resting on the notch floor

  std::vector<Vec2> ring;
  // Twelve corners on a unit circle, more than the eight Box2D allows a polygon by default, so
  // even this convex shape needs at least two pieces.
  for (int i = 0; i < 12; ++i)
    ring.push_back({std::cos(i * 30 * kDegToRad), std::sin(i * 30 * kDegToRad)});
  GameObject* wheel = object("wheel", {20, 0});
  auto* big = wheel->AddComponent<PolygonCollider2D>();
  big->setPoints(ring);
  EXPECT_GE(big->fixtureCount(), 2u);
  // The wheel's body carries just this one collider, so its fixture list is exactly the set of
  // pieces and the cast to a polygon shape holds.
  for (b2Fixture* f = big->body()->GetFixtureList(); f; f = f->GetNext())
    EXPECT_LE(static_cast<b2PolygonShape*>(f->GetShape())->m_count, b2_maxPolygonVertices);
  EXPECT_EQ(Physics2D::OverlapPoint({20, 0}), big);
  // Close to the corner at (21, 0): splitting must not lose the rim.
  EXPECT_EQ(Physics2D::OverlapPoint({20.95f, 0}), big);
}

// ---- bad values ----

TEST_F(PhysicsTest, ShapesThatDegenerateAtRunTimeAreLoggedAndLeftOut) {
  GameObject* flat = object("flat", {0, 0});
  flat->transform.localScale = {0, 0, 1};
  auto* c = flat->AddComponent<CircleCollider2D>();
  // A scale of zero shrinks the circle to nothing. The component still exists, but without a
  // fixture, and the error is logged before any step.
  EXPECT_EQ(c->fixtureCount(), 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("'flat'"), std::string::npos);
  steps(3);
  EXPECT_EQ(errors.size(), 1u);  // said once, not every step
  flat->transform.localScale = {1, 1, 1};
  steps(1);
  // The shape is tried again once the scale changes, so an object that was left out can come back.
  EXPECT_EQ(c->fixtureCount(), 1u);

  GameObject* lost = box("lost", {3, 0}, {1, 1});
  b2Body* body = lost->GetComponent<BoxCollider2D>()->body();
  lost->transform.localPosition.x = std::nanf("");
  steps(3);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[1].find("'lost'"), std::string::npos);
  // The bad transform is not passed on; the body keeps its last good position.
  EXPECT_EQ(body->GetPosition().x, 3);

  auto* rb = ball("ball", {0, 5})->GetComponent<Rigidbody2D>();
  EXPECT_THROW(rb->setVelocity({std::nanf(""), 0}), std::invalid_argument);
  EXPECT_THROW(c->setRadius(-1), std::invalid_argument);
  // The edges (0, 0)-(1, 1) and (1, 0)-(0, 1) cross at (0.5, 0.5). Values set from code throw at
  // the call, unlike the transforms above, which are only logged.
  EXPECT_THROW(flat->AddComponent<PolygonCollider2D>()->setPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}}),
               std::invalid_argument);
  // Steps on after the refused values, with the polygon collider still attached, to show that the
  // simulation carries on.
  steps(2);
}

struct TestLoad : LoadContext {
  std::string name = "boards/test.json";
  const std::string& file() const override { return name; }
  // Does nothing, so a field that refers to another object would stay unset; the fields loaded in
  // these tests hold plain values only.
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {}
};

// Reads fields into a new component and runs its checks, as the content loader does.
std::shared_ptr<Component> loadComponent(const std::string& type, const json& fields) {
  const TypeInfo* t = Registry::Find(type);
  // A mistyped type or field name throws something other than ContentError, so the table test
  // fails on it instead of taking it for a rejected value.
  if (!t) throw std::logic_error("no type " + type);
  auto c = t->create();
  TestLoad ctx;
  for (auto& [key, value] : fields.items()) {
    const FieldInfo* f = t->findField(key);
    if (!f) throw std::logic_error("no field " + key);
    ctx.jsonPath = "/objects/0/components/0/" + key;
    f->load(*c, value, ctx);
  }
  ctx.jsonPath = "/objects/0/components/0";
  // Runs after all the fields are in, because some rules compare several of them: a lowerAngle of
  // 30 is wrong only beside an upperAngle of -30.
  if (t->validate) t->validate(*c, ctx);
  return c;
}

TEST(PhysicsContent, BadShapesAndValuesAreContentErrors) {
  struct Case {
    const char* type;
    json fields;
    const char* message;
  };
  // Each message is a fragment to look for in the error. For instance, the outline (0, 0), (2, 2),
  // (2, 0), (0, 1) crosses itself at (2/3, 2/3), and (2, 0) to (1, 0) runs back over the edge
  // before it.
  const Case cases[] = {
      {"CircleCollider2D", {{"radius", 0}}, "radius"},
      {"CircleCollider2D", {{"radius", -1}}, "radius"},
      {"CircleCollider2D", {{"density", -1}}, "density"},
      {"BoxCollider2D", {{"size", {0, 1}}}, "size"},
      {"BoxCollider2D", {{"size", {1, -2}}}, "size"},
      {"PolygonCollider2D", {{"points", {{0, 0}, {1, 0}}}}, "at least 3"},
      {"PolygonCollider2D", {{"points", {{0, 0}, {0.001, 0}, {1, 1}, {0, 1}}}}, "closer"},
      {"PolygonCollider2D", {{"points", {{0, 0}, {1, 0}, {2, 0}}}}, "area"},
      {"PolygonCollider2D", {{"points", {{0, 0}, {0.01, 0}, {0, 0.01}}}}, "area"},
      {"PolygonCollider2D", {{"points", {{0, 0}, {2, 2}, {2, 0}, {0, 1}}}}, "not simple"},
      {"PolygonCollider2D", {{"points", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}}}, "folds back"},
      {"EdgeCollider2D", {{"points", {{0, 0}}}}, "at least 2"},
      {"EdgeCollider2D", {{"points", {{0, 0}, {0.001, 0}, {1, 0}}}}, "shorter"},
      {"Rigidbody2D", {{"mass", -1}}, "mass"},
      {"Rigidbody2D", {{"linearDrag", -0.5}}, "linearDrag"},
      {"Rigidbody2D", {{"bodyType", "Floating"}}, "Floating"},
      {"HingeJoint2D", {{"lowerAngle", 30}, {"upperAngle", -30}}, "lowerAngle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.fields.dump());
    try {
      loadComponent(c.type, c.fields);
      // Reached only when loading did not throw. The failure does not stop the loop, so the
      // remaining cases are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "boards/test.json");
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(PhysicsContent, GoodShapesLoadAndBodyTypeMayBeNamed) {
  EXPECT_NO_THROW(loadComponent(
      "PolygonCollider2D", {{"points", {{-2, -2}, {2, -2}, {2, 2}, {1, 2}, {1, -1}, {-1, -1}, {-1, 2}, {-2, 2}}}}));
  EXPECT_NO_THROW(loadComponent("EdgeCollider2D", {{"points", {{0, 0}, {1, 0}, {1, 1}}}, {"edgeRadius", 0.1}}));
  auto rb = loadComponent("Rigidbody2D", {{"bodyType", "Kinematic"}, {"velocity", {1, 2}}});
  EXPECT_EQ(static_cast<Rigidbody2D&>(*rb).bodyType(), RigidbodyType2D::Kinematic);
  // The component never joined an object or scene, so the loaded velocity must be readable without
  // a Box2D body.
  EXPECT_EQ(static_cast<Rigidbody2D&>(*rb).velocity(), (Vec2{1, 2}));
  // Collider types inherit the base fields.
  EXPECT_NE(Registry::Find("BoxCollider2D")->findField("isTrigger"), nullptr);
}

// ---- determinism and templates ----

std::vector<Vec2> runPile() {
  Log::SetQuiet(true);
  Engine engine;
  Scene& scene = engine.scene();
  scene.CreateObject("ground")->AddComponent<BoxCollider2D>()->setSize({20, 1});
  auto tmpl = std::make_shared<GameObject>("ball");  // a template, outside the scene
  tmpl->AddComponent<Rigidbody2D>();
  tmpl->AddComponent<CircleCollider2D>()->setRadius(0.3f);
  // Copies start from y = 2 up to 15.05, and successive ones in a run of five are about 0.58
  // apart, just under the diameter of 0.6, so the pile is in contact from the start and small
  // differences would spread.
  std::vector<GameObject*> balls;
  for (int i = 0; i < 30; ++i)
    balls.push_back(scene.Instantiate(*tmpl, Vec3{(i % 5) * 0.37f - 0.8f, 2.0f + i * 0.45f, 0}));
  for (int i = 0; i < 150; ++i) engine.Frame(0.02);
  std::vector<Vec2> out;
  for (GameObject* b : balls) out.push_back(b->transform.position().xy());
  return out;
}

TEST(PhysicsDeterminism, SameSceneGivesSamePositionsAndTemplateCopiesAreSeparateBodies) {
  auto a = runPile();
  auto b = runPile();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // No tolerance is given: the two runs, each with a fresh engine, must agree rather than come
    // close.
    EXPECT_EQ(a[i], b[i]) << i;
    EXPECT_LT(a[i].y, 8.0f) << i;  // every copy fell onto the pile
    // The ground's top is at 0.5, so a lower centre would mean that a ball had gone into it or
    // past it.
    EXPECT_GT(a[i].y, 0.5f) << i;
  }
}

}  // namespace
