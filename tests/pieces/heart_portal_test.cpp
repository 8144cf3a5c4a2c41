// Hearts and portals in the real physics.
#include "engine/render/sprite_renderer.hpp"
#include "pieces/heart_script.hpp"
#include "pieces/portal_script.hpp"
#include "services/kestrun_level_manager.hpp"
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

// Runs the heart and portal boards in the running game and checks how balls change the shared
// level state. Each fixture first resets the static flags and counters it depends on, then starts
// its board, because statics outlive a single test. A test then places balls or a poison body at
// board coordinates, steps frames until a piece reacts, and reads the result from the statics, the
// components and the recorded sounds.
class Hearts : public PiecesGame {
 protected:
  void SetUp() override {
    // Every test starts from launch values (each game has its own fill level and flags).
    HeartScript::heartFillAmount = 0;
    Kestrun::HeartFilled = Kestrun::LevelFailed = false;
    KestrunLevelManager::ballsCounter = 0;
    // Must come after the resets: it already runs two frames, in which the pieces could read
    // values left by an earlier test.
    StartWithBoard("heart");
  }
  HeartScript& heart() { return *onBoard("Heart")->GetComponent<HeartScript>(); }
  // Drops ball i above the heart and waits up to two seconds for it to be deactivated, then runs
  // one more frame. A failed ASSERT leaves only this helper, so the calling test carries on.
  void Feed(int i) {
    GameObject* b = Drop(i, {0.0f, 6.5f});
    ASSERT_TRUE(RunUntil([&] { return !b->activeSelf(); }, 2)) << "the heart never took ball " << i;
    Frames(1);
  }
};

TEST_F(Hearts, TheHundredthBallOverAllHeartsFillsItAndTheBarKeepsRising) {
  // Starting at 98, the three balls give 99 (not filled), 100 (filled, bar at local y 0) and 101
  // (bar above 0).
  HeartScript::heartFillAmount = 98;
  Feed(0);
  EXPECT_FLOAT_EQ(HeartScript::heartFillAmount, 99);
  EXPECT_FALSE(Kestrun::HeartFilled);
  EXPECT_TRUE(Root("Blood"));
  Feed(1);
  EXPECT_TRUE(Kestrun::HeartFilled);
  EXPECT_NEAR(onBoard("Heart/FillBar")->transform.localPosition.y, 0.0f, 1e-6);
  Feed(2);
  EXPECT_GT(onBoard("Heart/FillBar")->transform.localPosition.y, 0.0f) << "nothing clamps the bar";
  EXPECT_EQ(KestrunLevelManager::ballsCounter, 3);
  // The heart stands on a board of the main game, whose cup can no longer fill: each used-up
  // ball fails the level (the failure sequence starts once).
  EXPECT_EQ(Failures(), 3);
  int heard = 0;
  for (auto& r : Records("sound")) heard += r["cue"] == "Blood";
  EXPECT_EQ(heard, 3) << "each ball the heart takes is heard";
  Seconds(0.6);
  EXPECT_FALSE(Root("Blood"));
}

TEST_F(Hearts, ResetHeartEmptiesAFullerThanHalfHeartAndSetsAnyOtherToHalf) {
  // 50 stays 50 while 50.5 goes to 0, so the comparison with half is strict. Only the first pair
  // names its type; the other braces take theirs from it.
  for (auto [from, to] : {std::pair{80.0f, 0.0f}, {50.0f, 50.0f}, {0.0f, 50.0f}, {50.5f, 0.0f}, {120.0f, 0.0f}}) {
    HeartScript::heartFillAmount = from;
    ASSERT_TRUE(Call("board:Heart", "ResetHeart"));
    EXPECT_FLOAT_EQ(HeartScript::heartFillAmount, to) << "from " << from;
  }
}

TEST_F(Hearts, ABallThatEnteredTheMaskStaysMaskedAfterItIsReset) {
  GameObject* b = ball(0);
  ASSERT_EQ(b->GetComponent<SpriteRenderer>()->maskInteraction, SpriteMaskInteraction::None);
  Feed(0);
  game().ResetBalls(true);
  Frames(2);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(b->GetComponent<SpriteRenderer>()->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);
  // Ball 1 never went into the heart, so it shows that the reset itself does not switch masking
  // on.
  EXPECT_EQ(ball(1)->GetComponent<SpriteRenderer>()->maskInteraction, SpriteMaskInteraction::None);
}

class Portals : public PiecesGame {
 protected:
  void SetUp() override {
    Kestrun::LevelFailed = false;
    StartWithBoard("portal");
  }
  Vec3 exitAt() { return onBoard("PortalExit")->transform.position(); }
  // Distance in the board plane; z is ignored.
  static float Dist(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }
  GameObject* Poison() {
    GameObject* p = scene().CreateObject("Drop", board());
    p->setTag(Tag("Poision"));
    Vec2 w = at({-6.0f, 6.0f});
    p->transform.setPosition({w.x, w.y, 0});
    p->AddComponent<Rigidbody2D>();
    p->AddComponent<CircleCollider2D>()->setRadius(0.2f);
    return p;
  }
};

TEST_F(Portals, AFastBallLeavesTheExitAtOneUnitPerSecondDownwards) {
  // The ball enters at about 15 units per second, moving sideways as well, so an exit velocity of
  // exactly (0, -1) shows that the portal replaces the velocity rather than redirecting it.
  GameObject* b = Drop(0, {-7.0f, 6.0f}, {6.0f, -14.0f});
  auto* rb = b->GetComponent<Rigidbody2D>();
  ASSERT_TRUE(RunUntil([&] { return Dist(b->transform.position(), exitAt()) < 0.05f; }, 2));
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
  EXPECT_FLOAT_EQ(rb->velocity().y, -1.0f);
  int whooshes = 0;
  for (auto& r : Records("sound")) whooshes += r["cue"] == "Entry";
  EXPECT_EQ(whooshes, 1) << "the portal is heard as the ball goes through";
}

TEST_F(Portals, PoisonCollapsesAndClosesThePortalWithoutFailingTheGame) {
  Poison();
  auto* portal = onBoard("Portal/Entry")->GetComponent<PortalScript>();
  ASSERT_TRUE(RunUntil([&] { return portal->portalCollapse; }, 2));
  // The static flag is set, yet no "failed" level record is expected below: the two are separate
  // signals.
  EXPECT_TRUE(Kestrun::LevelFailed);
  EXPECT_FALSE(portal->GetComponent<BoxCollider2D>()->enabled());
  Seconds(0.2);
  EXPECT_EQ(onBoard("Portal")->transform.localScale, (Vec3{0, 0, 0}));
  GameObject* b = Drop(0, {-6.0f, 5.5f});
  Seconds(0.5);
  EXPECT_GT(Dist(b->transform.position(), exitAt()), 3.0f) << "a closed portal moves no ball";
  EXPECT_EQ(Failures(), 0);
}

// With no exit anywhere the ball is left where it is, with one warning, and nothing fails.
TEST_F(Portals, WithNoExitBallsStayWhereTheyAreWithOneWarning) {
  scene().Destroy(onBoard("PortalExit"));
  // Lets the removal of the exit take effect before a ball reaches the entry.
  Frames(2);
  GameObject* a = Drop(0, {-6.0f, 5.5f});
  Seconds(0.4);
  // The second ball meets the same missing exit, so a count of one shows that the warning is not
  // repeated per ball.
  GameObject* b = Drop(1, {-6.0f, 5.5f});
  Seconds(0.4);
  for (GameObject* x : {a, b}) {
    EXPECT_TRUE(x->activeSelf());
    EXPECT_GT(x->transform.position().y, board()->transform.position().y + 1.5f) << "fell on the portal's floor";
  }
  int warnings = 0;
  for (auto& l : LogLines()) warnings += l.find("has no exit") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
