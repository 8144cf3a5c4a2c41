// The "No more moves" hint on boards that stall (tests/game/fixtures/), and its Retry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "game/stuck_hint.hpp"
#include "pieces/level_start_counter.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class StuckHintTest : public GameTest {
 protected:
  // The project's content with a fixture board as level 1 (or the shipped level 1), the
  // menu's balls released and the camera on the board.
  void Play(const std::string& fixture) {
    namespace fs = std::filesystem;
    if (!fixture.empty()) {
      fs::path dir = tempDir() / "content";
      fs::copy(SourceDir() + "/content", dir, fs::copy_options::recursive);
      fs::copy_file(SourceDir() + "/tests/game/fixtures/" + fixture + "_board.json", dir / "levels" / "level01.json",
                    fs::copy_options::overwrite_existing);
      contentDir = dir.string();
    }
    GameManager::restartGame = false;  // each test is a fresh launch
    Start();
    Frames(2);
    Press("Canvas/MenuPanel/PlayButton");
  }
  GameManager& gm() { return *GameManager::Instance; }
  bool HintShown() { return Find("Canvas/Hints/NoMoves")->activeSelf(); }
  bool BallsPouredIn() {
    auto* start = gm()._currentLevel->GetComponentInChildren<LevelStartCounter>();
    return start && start->counter >= gm().gameBalls;
  }
  bool AnyBallMoving() {
    for (auto& b : gm()._balls) {
      auto* rb = b->GetComponent<Rigidbody2D>();
      Vec2 v = rb->velocity();
      if (b->activeInHierarchy() && rb->IsAwake() && v.x * v.x + v.y * v.y > 0.3f * 0.3f) return true;
    }
    return false;
  }
  // Runs up to `seconds`; returns the run time from the last frame any ball moved to the frame
  // the hint showed, or a negative number when it never showed.
  double SecondsFromRestToHint(double seconds) {
    double lastMoving = 0, t = 0;
    for (; t < seconds; t += frameDt) {
      Frames(1);
      if (AnyBallMoving() || !BallsPouredIn()) lastMoving = t;
      if (HintShown()) return t - lastMoving;
    }
    return -1;
  }
};

struct Stall {
  const char* fixture;
  const char* tapFirst;  // "" for none
  double frameDt = 1.0 / 60;
};
class StallingBoard : public StuckHintTest, public ::testing::WithParamInterface<Stall> {};

// At rest for its 1.2 s, judged at once: a grazed pin no longer holds it back until the balls
// have stood still for the fallback's 2.5 s (it came 2.4 s after rest at 60 frames a second,
// 3.7 s at 30).
TEST_P(StallingBoard, SaysSoWithinTwoSecondsOfComingToRest) {
  const Stall& c = GetParam();
  frameDt = c.frameDt;
  Play(c.fixture);
  if (*c.tapFirst) {
    // While the pin holds the balls, the board rests but is not stuck.
    EXPECT_LT(SecondsFromRestToHint(20), 0) << "hint while a pin still holds the balls";
    TapObject("board:" + std::string(c.tapFirst));
  }
  double wait = SecondsFromRestToHint(30);
  EXPECT_GE(wait, 0) << "no hint";
  EXPECT_LE(wait, 2.0);
  EXPECT_EQ(LevelRecords("failed"), 0) << "a stall is not a failure";
  Seconds(1.0);
  int heard = 0;
  for (auto& r : Records("sound")) heard += r["cue"] == "stuckHint";
  EXPECT_EQ(heard, 1) << "the hint is heard once as it shows";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StallingBoard,
                         ::testing::Values(Stall{"stall_pit", ""},          // poured straight into a pit
                                           Stall{"stall_pin", "Pin1/Bar"},   // the pin drops them in; the far pin holds nothing
                                           Stall{"stall_graze", ""},         // a pin grazes the balls but holds nothing up
                                           Stall{"stall_graze", "", 1.0 / 30}),
                         [](const auto& info) {
                           return std::string(info.param.fixture) + (info.param.frameDt > 0.02 ? "_30fps" : "");
                         });

// A pin within a finger of the balls counts as a move at first sight; only the fallback, once
// no ball has moved for a while, sees that nothing bears on it.
TEST_F(StuckHintTest, AGrazingPinIsNoMoveOnceTheBallsStandStill) {
  Play("stall_graze");
  for (int i = 0; i < 1800 && !(BallsPouredIn() && !AnyBallMoving()); ++i) Frames(1);
  Seconds(1.0);
  GameObject& board = *gm()._currentLevel;
  EXPECT_TRUE(StuckHint::PlayerCanMove(board, 0.25f)) << "the pin comes within reach of the balls";
  EXPECT_FALSE(StuckHint::PlayerCanMoveSomethingHeld(board, 0.25f)) << "but nothing rests on it";
}

// With a real move left, a board may stand still as long as the player likes: no hint.
TEST_F(StuckHintTest, ARealMoveLeftNeverShowsItHoweverLongTheWait) {
  Play("");  // the shipped level 1, its balls on its pins
  for (int i = 0; i < 1800 && !BallsPouredIn(); ++i) Frames(1);
  EXPECT_LT(SecondsFromRestToHint(20), 0);
  EXPECT_TRUE(StuckHint::PlayerCanMoveSomethingHeld(*gm()._currentLevel, 0.25f));
}

TEST_F(StuckHintTest, RetryRestartsTheLevelAndTheHintWaitsForTheNextStall) {
  Play("stall_pin");
  TapObject("board:Pin1/Bar");  // before the balls arrive: they fall straight into the pit
  ASSERT_GE(SecondsFromRestToHint(30), 0);
  GameObject* stuckBoard = gm()._currentLevel.get();
  Seconds(0.5);  // it pops in
  Press("Canvas/Hints/NoMoves/Card/RetryButton");
  Frames(1);
  EXPECT_FALSE(HintShown());
  EXPECT_NE(gm()._currentLevel.get(), stuckBoard) << "the board is built again";
  int creates = 0;
  for (auto& r : Records("board")) creates += r["action"] == "create";
  EXPECT_EQ(creates, 2);
  // The balls pour in again and rest on the pin that is back in place: no hint.
  EXPECT_LT(SecondsFromRestToHint(15), 0);
  TapObject("board:Pin1/Bar");
  EXPECT_GE(SecondsFromRestToHint(30), 0) << "the next stall is told too";
}

TEST_F(StuckHintTest, ALevelPlayedByItsSolutionNeverShowsIt) {
  std::vector<std::string> script = {R"({"do":"press","at":0.5,"target":"Canvas/MenuPanel/PlayButton"})"};
  std::ifstream in(SourceDir() + "/content/solutions/level01.jsonl");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) script.push_back(line);
  ASSERT_GT(script.size(), 1u);
  HeadlessResult r = RunHeadless(script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  bool completed = false;
  for (auto& x : r.trace) completed |= IsLevelRecord(x, "completed", 1);
  EXPECT_TRUE(completed);
  for (auto& x : r.Records("active")) EXPECT_NE(x["path"], "Canvas/Hints/NoMoves") << x.dump();
}

}  // namespace
}  // namespace pf::test
