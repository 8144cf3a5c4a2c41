// The shipped level boards: the content lints, every board keeps the level-template contract
// and drains into the next one, every stored solution still wins its board and every stored
// failing sequence still fails; and one run plays all of them in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

#include "app/script.hpp"
#include "app/solve.hpp"
#include "engine/content/content.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tree_walk.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "pieces/level_counter_checker.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/level_start_counter.hpp"
#include "pieces/pin_script.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

// The initialiser of kLevels calls this free function before main runs, when no fixture exists.
std::string contentDir() { return std::string(PINFLOW_SOURCE_DIR) + "/content"; }

// The number of boards comes from the content: the game's list and the files must agree with it.
const int kLevels = app::CountLevels(contentDir());

class ShippedContent : public GameTest {
 protected:
  static std::string contentDir() { return std::string(PINFLOW_SOURCE_DIR) + "/content"; }
};

TEST_F(ShippedContent, LintsClean) {
  // Lint runs as the command-line program would, so the exit code is what counts and its error
  // text is shown when it is not 0.
  ProgramResult r = RunProgram({"lint", "--content", contentDir()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(ShippedContent, TheGameNamesEveryBoardAndEveryBoardExists) {
  Start();
  Frames(1);
  GameManager& gm = *GameManager::Instance;
  EXPECT_EQ(gm.numberOfLevels, kLevels);
  // With no boards at all, the loops over 1 to kLevels would run zero times and pass, so an empty
  // count has to fail on its own.
  EXPECT_GT(kLevels, 0);
  // Level n sits at index n, which is why the list is one longer than the number of levels. The
  // ASSERT stops the test before the loop below could index past a shorter list.
  ASSERT_EQ(gm.levels.size(), static_cast<size_t>(kLevels) + 1);
  for (int n = 1; n <= kLevels; ++n) EXPECT_TRUE(gm.levels[static_cast<size_t>(n)]) << "level " << n;
  for (auto* skins : {&gm.balls, &gm.marbles, &gm.candies, &gm.planets, &gm.level10Balls, &gm.level20Balls,
                      &gm.level30Balls})
    for (auto& t : *skins) EXPECT_TRUE(t);
}

TEST(SolutionScripts, WaitUntilNamesABoardCondition) {
  EXPECT_EQ(app::ParseScriptLine(R"({"do":"wait_until","until":"settled","timeout":5})", 1).waitType, "settled");
  // The three refusals are an unknown condition, a missing condition and a timeout of zero. The
  // last one names a valid condition, so only the timeout can cause the error.
  for (const char* bad : {R"({"do":"wait_until","until":"resting"})", R"({"do":"wait_until"})",
                          R"({"do":"wait_until","until":"started","timeout":0})"})
    EXPECT_THROW(app::ParseScriptLine(bad, 3), app::ScriptError) << bad;
}

// ---- each board on its own ----

class Board : public ::testing::TestWithParam<int> {
 protected:
  // The quiet flag is shared by the whole process, so TearDown has to switch it back or later
  // tests would run silenced.
  void SetUp() override { Log::SetQuiet(true); }
  void TearDown() override { Log::SetQuiet(false); }
  static std::string file(int n) {
    char buf[32];
    // The number is padded to two digits: 7 gives levels/level07.json and 12 gives
    // levels/level12.json. The path is relative to the content directory.
    std::snprintf(buf, sizeof buf, "levels/level%02d.json", n);
    return buf;
  }
};

// The tag and the collider must be on the same object. A tagged object without a collider next to
// an untagged one with a collider does not count.
bool hasColliderTagged(const GameObject* o, Tag tag) {
  bool found = false;
  WalkTree(o, [&](const GameObject* g) { found = found || (g->CompareTag(tag) && g->GetComponent<Collider2D>()); });
  return found;
}

TEST_P(Board, KeepsTheTemplateContractAndDrainsIntoTheNextBoard) {
  const int n = GetParam();
  // The boards form a ring. With 30 boards, 29 % 30 + 1 is 30 and 30 % 30 + 1 is 1, so the last
  // board is checked against the first.
  const int next = n % kLevels + 1;
  ContentLibrary lib(contentDir());
  lib.LoadAssets();
  auto board = lib.Template(file(n));
  auto below = lib.Template(file(next));
  ASSERT_TRUE(board && below);
  EXPECT_EQ(board->transform.localPosition, (Vec3{0, 0, 0}));

  auto* lm = board->GetComponent<LevelManager>();
  ASSERT_NE(lm, nullptr);
  // Each reference is paired with its name and checked with EXPECT, so one run reports every
  // missing one by name instead of stopping at the first.
  for (auto [name, set] : {std::pair{"startPipeHead", bool(lm->startPipeHead)}, {"endPipeHead", bool(lm->endPipeHead)},
                           {"ballsBlocker", bool(lm->ballsBlocker)}, {"startPosition", bool(lm->startPosition)},
                           {"completionEffect", bool(lm->completionEffect)}})
    EXPECT_TRUE(set) << name;
  // The second pipe heads are required only on boards whose flags ask for them.
  if (lm->startMultiple) {
    EXPECT_TRUE(lm->startPipeHead2);
  }
  if (lm->endMultiple) {
    EXPECT_TRUE(lm->endPipeHead2);
  }
  // The EXPECTs above carry on after a failure, so these four are asserted again before the code
  // below dereferences them.
  ASSERT_TRUE(lm->completionEffect && lm->startPipeHead && lm->endPipeHead && lm->startPosition);
  EXPECT_FALSE(lm->completionEffect->activeSelf());

  // The start pipe opens where the descriptor says, and the start point lies above its counter.
  const float startX = lm->startPipeHead->transform().localPosition.x;
  // Left expects -6 and Right expects 6; any other start position expects the centre, 0.
  const float expectX = lm->thisLevelPosition == StartPosition::Left ? -6.f
                        : lm->thisLevelPosition == StartPosition::Right ? 6.f : 0.f;
  EXPECT_FLOAT_EQ(startX, expectX);
  auto* start = board->GetComponentInChildren<LevelStartCounter>();
  auto* cup = board->GetComponentInChildren<LevelCounterChecker>();
  ASSERT_TRUE(start && cup);
  // Both counters must point back to the manager of this very board, compared by address, so a
  // reference to some other manager fails.
  EXPECT_EQ(start->thisLevelManager.get(), lm);
  EXPECT_EQ(cup->thisLevelManager.get(), lm);
  EXPECT_FLOAT_EQ(start->transform().localPosition.x, startX);
  EXPECT_FLOAT_EQ(lm->startPosition->transform.localPosition.x, startX);
  EXPECT_GT(lm->startPosition->transform.localPosition.y, start->transform().localPosition.y);
  // The cup holds its balls on the blocker, right over the next board's start pipe.
  const float outletX = lm->endPipeHead->transform().localPosition.x;
  EXPECT_FLOAT_EQ(cup->transform().localPosition.x, outletX);
  EXPECT_FLOAT_EQ(lm->ballsBlocker->transform.localPosition.x, outletX);
  EXPECT_LT(lm->ballsBlocker->transform.localPosition.y, cup->transform().localPosition.y);
  // Both sides are local x values, each measured within its own board. If this board's outlet is
  // at 6, the next board's start pipe must be at 6 too, so moving one board's pipe means moving
  // its neighbour's.
  EXPECT_FLOAT_EQ(below->GetComponent<LevelManager>()->startPipeHead->transform().localPosition.x, outletX)
      << "board " << n << " drains at x " << outletX << ", off board " << next << "'s start pipe";

  // Pins wear all thirteen heads and can be tapped.
  int pins = 0;
  // The walk covers the whole board and checks each pin it meets, printing the pin's path on
  // failure. The count exists so that a board without pins fails below rather than passing with
  // nothing checked.
  WalkTree(board.get(), [&](const GameObject* o) {
    if (auto* pin = o->GetComponent<PinScript>()) {
      ++pins;
      EXPECT_EQ(pin->pinHeads.size(), 13u) << o->path();
      EXPECT_TRUE(pin->thisPinHead) << o->path();
      EXPECT_TRUE(hasColliderTagged(o, Tag("Pin"))) << o->path();
    }
  });
  EXPECT_GE(pins, 1);
}

TEST_P(Board, StoredSolutionWinsAndStoredFailingSequenceFails) {
  // One call replays both stored sequences. The winning one must still win and the failing one
  // must still lose, so a change that makes a board too easy is caught as well as one that makes
  // it unsolvable.
  app::CheckReport r = app::CheckBoard(contentDir(), GetParam());
  EXPECT_EQ(r.error, "");
  EXPECT_TRUE(r.winReplays) << "the solution ends " << r.winOutcome;
  EXPECT_TRUE(r.failStillFails) << "the failing sequence now wins";
  for (auto& e : r.gameErrors) ADD_FAILURE() << "game error: " << e;
}

// The upper end of Range is exclusive, hence the + 1. The name generator makes the tests end in
// Level1, Level2 and so on, so a single board can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Shipped, Board, ::testing::Range(1, kLevels + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// ---- all of them in a row ----

TEST_F(ShippedContent, TheStoredSolutionsPlayEveryLevelInARowAndComeBackToLevelOne) {
  std::ifstream in(contentDir() + "/solutions/all_levels.jsonl");
  ASSERT_TRUE(in) << "run 'pinflow solve --all' to write it";
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);)
    if (!s.empty()) lines.push_back(s);
  // All the lines go into a single run, so each board starts from the state the previous one left
  // behind, unlike the separate replays above.
  HeadlessResult r = RunHeadless(lines);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int completions = 0;
  for (auto& x : r.trace) completions += IsLevelRecord(x, "completed");
  EXPECT_EQ(completions, kLevels);
  // The complete panel's reward sets at 10, 20 and 30 levels unlock their balls.
  std::set<std::string> unlocked;
  // Only writes of the value 1 count as unlocking. The set merges repeated writes of the same key.
  for (auto& w : r.Records("store"))
    if (w["value"] == 1) unlocked.insert(w["key"].get<std::string>());
  for (const char* key : {"UnlockLevel10Ball", "UnlockLevel20Ball", "UnlockLevel30Ball"})
    EXPECT_TRUE(unlocked.count(key)) << key;
  for (auto& l : r.Records("log")) EXPECT_NE(l["level"], "error") << l["text"];
  auto boards = r.Records("board");
  ASSERT_FALSE(boards.empty());
  std::vector<int> created;
  for (auto& b : boards)
    if (b["action"] == "create") created.push_back(b["level"]);
  // Finishing the last board creates one more, so three levels would give the sequence 1, 2, 3, 1.
  // The size is asserted first because the loop below indexes the list.
  ASSERT_EQ(created.size(), static_cast<size_t>(kLevels) + 1);
  for (int n = 1; n <= kLevels; ++n) EXPECT_EQ(created[static_cast<size_t>(n - 1)], n);
  EXPECT_EQ(created.back(), 1);
}

}  // namespace
}  // namespace pf::test
