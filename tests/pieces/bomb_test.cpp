// Bombs and ice bars in the real physics: the 2 s blast, the 1.8 s break, pauses, a full area.
#include "pieces/bomb_balls.hpp"
#include "pieces/bomb_script.hpp"
#include "pieces/bomb_fuse.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

class Bombs : public PiecesGame {
 protected:
  void SetUp() override { StartWithBoard("bomb"); }
  GameObject* bomb() { return board()->Find("Bomb"); }
  BombBalls& area() { return *onBoard("Bomb/BlastArea")->GetComponent<BombBalls>(); }
  bool lit() { return bomb() && bomb()->Find("Explosion")->activeSelf(); }
  static bool Broken(GameObject* bar) {
    auto* ice = bar->GetComponent<IceBarScript>();
    for (auto& t : ice->tiles)
      if (t->activeSelf()) return false;
    return !ice->thisCollider->enabled();
  }
  // Sets the bomb off with ball `i` and takes the ball far out of the area at once.
  void LightWith(int i) {
    Drop(i, {0.0f, 1.2f}, {0, -3});
    ASSERT_TRUE(RunUntil([&] { return lit(); }, 2)) << "the ball never hit the bomb";
    Drop(i, {-8.0f, 12.0f});
  }
  // Frames until `seconds` of game time have passed since `since`.
  void Until(float since, float seconds) {
    RunUntil([&] { return Time::time >= since + seconds; }, seconds + 1);
  }
};

TEST_F(Bombs, BlastBurstsTheBallsThatStayedAndSparesThoseThatLeft) {
  Drop(1, {-1.5f, -2.3f});  // rests on the ice bar, inside the area
  Drop(2, {1.5f, -2.3f});   // inside, then leaves
  Frames(30);
  ASSERT_EQ(area().counter, 2);
  LightWith(0);
  float t0 = Time::time;
  Drop(2, {8.0f, 12.0f});
  Until(t0, 1.9f);
  EXPECT_TRUE(ball(1)->activeSelf());
  EXPECT_EQ(Failures(), 0);
  Until(t0, 2.05f);
  EXPECT_FALSE(ball(1)->activeSelf()) << "stayed in the area";
  EXPECT_TRUE(ball(2)->activeSelf()) << "left the area";
  EXPECT_TRUE(ball(0)->activeSelf()) << "hit the bomb and left";
  EXPECT_EQ(Failures(), BombBalls::kDefaultSlots) << "one failure per slot of the area";
  EXPECT_FALSE(bomb()->Find("Sprite")->activeSelf());
  EXPECT_TRUE(Root("BallBlast"));
  Until(t0, 4.1f);
  EXPECT_FALSE(Root("BallBlast")) << "each ball's blast effect lasts 2 s";
  Until(t0, 5.05f);
  EXPECT_EQ(bomb(), nullptr) << "the bomb is gone 5 s after its first contact";
}

// Balls that come down on a lit bomb (or on the spent one before it is gone) neither delay its
// blast nor set off another: a board's balls released after the blast pass it safely.
TEST_F(Bombs, ALitBombBlastsOnceAtItsFirstContactsTime) {
  LightWith(0);
  float t0 = Time::time;
  Until(t0, 1.0f);
  Drop(1, {0.0f, 1.2f}, {0, -3});  // lands on it halfway through the fuse
  Until(t0, 1.5f);
  Drop(1, {-8.0f, 12.0f});
  Until(t0, 2.05f);
  EXPECT_FALSE(bomb()->Find("Sprite")->activeSelf()) << "the blast keeps the first contact's time";
  EXPECT_EQ(Failures(), 0);
  // A ball lands on the spent bomb (falling through the broken ice) and stays by it.
  const Vec2 at = bomb()->transform.position().xy() - board()->transform.position().xy();
  Drop(3, {at.x, at.y + 1.0f}, bomb()->GetComponent<Rigidbody2D>()->velocity() - Vec2{0, 2});
  Until(t0, 4.9f);
  EXPECT_TRUE(ball(3)->activeSelf()) << "a second blast";
  EXPECT_EQ(Failures(), 0);
}

TEST_F(Bombs, EmptyAreaFailsNothingButStillShattersTheLastBarThatEntered) {
  LightWith(0);
  float t0 = Time::time;
  IceBarScript* recorded = area().iceBar.get();
  ASSERT_NE(recorded, nullptr);
  Until(t0, 2.05f);
  EXPECT_EQ(Failures(), 0);
  EXPECT_TRUE(Broken(recorded->gameObject()));
  GameObject* other = onBoard(recorded->gameObject()->name() == "IceBar" ? "IceBar2" : "IceBar");
  EXPECT_FALSE(Broken(other)) << "only the last bar to enter breaks";
}

TEST_F(Bombs, ABombFallingOnIceBreaksItAfterOnePointEightSeconds) {
  GameObject* bar = onBoard("IceBar2");
  bomb()->transform.setPosition({board()->transform.position().x + 5.5f, board()->transform.position().y + 2.2f, 0});
  ASSERT_TRUE(RunUntil([&] { return lit(); }, 2));
  float t0 = Time::time;
  Until(t0, 1.75f);
  EXPECT_FALSE(Broken(bar));
  Until(t0, 1.85f);
  EXPECT_TRUE(Broken(bar));
  EXPECT_TRUE(bar->Find("Shatter")->activeSelf());
  Until(t0, 2.1f);  // the blast breaks it again, with no change
  EXPECT_TRUE(Broken(bar));
}

TEST_F(Bombs, PauseDuringTheCountdownCancelsTheBlastAndThePendingBreak) {
  GameObject* bar = onBoard("IceBar2");
  Drop(1, {-1.5f, -2.3f});
  Frames(30);
  bomb()->transform.setPosition({board()->transform.position().x + 5.5f, board()->transform.position().y + 2.2f, 0});
  ASSERT_TRUE(RunUntil([&] { return lit(); }, 2));
  float t0 = Time::time;
  Frames(10);
  engine().SetApplicationPaused(true);
  Frames(2);
  engine().SetApplicationPaused(false);
  Until(t0, 3.0f);
  EXPECT_TRUE(ball(1)->activeSelf());
  EXPECT_EQ(Failures(), 0);
  EXPECT_FALSE(Broken(bar));
  EXPECT_TRUE(bomb()->Find("Sprite")->activeSelf());
  Until(t0, 5.05f);
  EXPECT_EQ(bomb(), nullptr) << "its destruction still comes 5 s after the contact";
}

// The fuse shows the bomb's own time: full until lit, burning down in step with the 2 s
// countdown, gone at the blast, when the explosion picture shows (and not before).
TEST_F(Bombs, TheFuseBurnsDownInStepWithTheCountdown) {
  BombFuse& fuse = *bomb()->Find("Fuse")->GetComponent<BombFuse>();
  GameObject* spark = bomb()->Find("Fuse/Spark");
  auto* blast = bomb()->Find("Explosion")->GetComponent<SpriteRenderer>();
  auto* cord = bomb()->Find("Fuse")->GetComponent<ShapeRenderer>();
  auto cordLength = [&] {
    float l = 0;
    for (size_t i = 1; i < cord->points.size(); ++i) l += (cord->points[i] - cord->points[i - 1]).length();
    return l;
  };
  Frames(5);
  EXPECT_FLOAT_EQ(fuse.left(), 1);
  EXPECT_FALSE(spark->activeSelf());
  const float full = cordLength();
  LightWith(0);
  float t0 = Time::time;
  EXPECT_TRUE(spark->activeSelf());
  EXPECT_FALSE(blast->enabled()) << "the explosion waits for the blast";
  for (float at : {0.5f, 1.0f, 1.5f}) {
    Until(t0, at);
    float expected = 1 - (Time::time - t0) / BombScript::kFuseSeconds;
    EXPECT_NEAR(fuse.left(), expected, 0.02f) << at << " s after lighting";
    EXPECT_NEAR(cordLength() / full, fuse.left(), 0.08f) << "the cord shortens with it";
    EXPECT_FALSE(blast->enabled());
  }
  Until(t0, 1.95f);
  EXPECT_TRUE(bomb()->Find("Sprite")->activeSelf());
  EXPECT_LT(fuse.left(), 0.05f);
  Until(t0, 2.05f);
  EXPECT_FALSE(bomb()->Find("Sprite")->activeSelf());
  EXPECT_FLOAT_EQ(fuse.left(), 0);
  EXPECT_TRUE(blast->enabled()) << "the explosion pops at the blast";
  EXPECT_FALSE(spark->activeSelf());
  EXPECT_FALSE(cord->enabled());
}

// More balls than slots: the area grows and the blast treats every recorded ball.
TEST_F(Bombs, MoreBallsThanSlotsAreAllRecordedAndAllBurst) {
  area().balls.resize(3);
  for (int i = 1; i <= 5; ++i) Drop(i, {-2.2f + 0.9f * static_cast<float>(i - 1), -2.3f});
  Frames(30);
  ASSERT_EQ(area().counter, 5);
  EXPECT_EQ(area().balls.size(), 5u);
  LightWith(0);
  float t0 = Time::time;
  Until(t0, 2.05f);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(ball(i)->activeSelf()) << "ball " << i;
  // The lighting ball came and went too: the area grew to six slots, one failure each.
  EXPECT_EQ(area().balls.size(), 6u);
  EXPECT_EQ(Failures(), 6);
}

TEST_F(Bombs, BallsLeavingInAnyOrderKeepTheListPacked) {
  for (int i = 1; i <= 3; ++i) Drop(i, {-1.5f + 1.2f * static_cast<float>(i - 1), -2.3f});
  Frames(30);
  ASSERT_EQ(area().counter, 3);
  Drop(2, {8.0f, 12.0f});  // the middle one leaves
  Frames(3);
  EXPECT_EQ(area().counter, 2);
  EXPECT_TRUE(area().balls[0] == ball(1) || area().balls[1] == ball(1));
  EXPECT_TRUE(area().balls[0] == ball(3) || area().balls[1] == ball(3));
  EXPECT_FALSE(area().balls[2]);
}

}  // namespace
