// A turning pipe is heard as the player turns it, and only then.
#include <gtest/gtest.h>

#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class TurnClickTest : public GameTest {};

TEST_F(TurnClickTest, AQuarterTurnTicksOnEveryStepAndAPipeAtRestIsSilent) {
  startLevel = 6;  // a board with a rotating chute
  Start();
  Frames(2);
  Press("Canvas/MenuPanel/PlayButton");
  Seconds(6);
  auto clicks = [&] {
    int n = 0;
    for (auto& r : Records("sound")) n += r["cue"] == "TurnClick";
    return n;
  };
  EXPECT_EQ(clicks(), 0) << "nothing turned yet";
  GameObject* chute = Find("board:TurnChute");
  ASSERT_NE(chute, nullptr);
  float before = chute->transform.localRotation;
  Hold("board:TurnChute/Handle", 45);  // 90 degrees at 2 a frame
  ASSERT_NEAR(chute->transform.localRotation - before, -90.0f, 2.5f);
  int turned = clicks();
  EXPECT_GE(turned, 5);  // one each 15 degrees
  EXPECT_LE(turned, 6);
  Seconds(1);
  EXPECT_EQ(clicks(), turned) << "silent once the hand is off";
}

}  // namespace
}  // namespace pf::test
