// The run option that starts a board and the typed record of a level's start and result,
// which tools and tests read instead of analytics names and store writes.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class LevelRecordTest : public GameTest {};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);)
    if (!s.empty()) lines.push_back(s);
  return lines;
}

TEST_F(LevelRecordTest, StartLevelBeginsAtThatBoardAndPastTheLastStartsOver) {
  const int last = ShippedLevelCount();
  struct Case {
    int option, level;
  };
  for (Case c : {Case{3, 3}, Case{last, last}, Case{last + 1, 1}}) {
    SCOPED_TRACE(c.option);
    HeadlessResult r = RunHeadless({R"({"do": "wait_for", "type": "level", "name": "started", "timeout": 5})",
                                    R"({"do": "dump"})"},
                                   {"--start-level", std::to_string(c.option)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto levels = r.Records("level");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]["level"], c.level);
    auto boards = r.Records("board");
    ASSERT_FALSE(boards.empty());
    EXPECT_EQ(boards[0]["level"], c.level);
    EXPECT_EQ(r.Records("state").at(0)["currentLevelNumber"], c.level);
  }
}

TEST_F(LevelRecordTest, EachLevelEventHasItsRecordRightAfterIt) {
  // Level 1 from the menu, won by its stored solution or lost by a hazard's report.
  struct Case {
    std::vector<std::string> play;
    const char* event;
    const char* analytics;
  };
  std::vector<std::string> solution;
  // The stored solutions end waiting for the analytics event; wait for the record instead.
  for (auto& l : ReadLines(ResolvedContentDir() + "/solutions/level01.jsonl"))
    if (l.find("\"analytics\"") == std::string::npos) solution.push_back(l);
  solution.push_back(R"({"do": "wait_for", "type": "level", "name": "completed", "timeout": 40})");
  // The report is made within the call, before a later action could start waiting for it.
  const std::vector<std::string> hazard = {R"({"do": "wait_until", "until": "started", "timeout": 40})",
                                           R"({"do": "call", "target": "GameManager", "op": "LevelFailed"})"};
  for (const Case& c : {Case{solution, "completed", "level_complete_1.1.1"},
                        Case{hazard, "failed", "level_failed_1.1.1"}}) {
    SCOPED_TRACE(c.event);
    std::vector<std::string> lines = {R"({"do": "wait_for", "type": "level", "name": "started", "timeout": 5})",
                                      R"({"do": "press", "target": "Canvas/MenuPanel/PlayButton"})"};
    lines.insert(lines.end(), c.play.begin(), c.play.end());
    HeadlessResult r = RunHeadless(lines, {"--start-level", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Every level analytics event is followed by the record of the same level.
    int pairs = 0;
    for (size_t i = 0; i + 1 < r.trace.size(); ++i) {
      const json& a = r.trace[i];
      if (a["type"] != "analytics" || !a["name"].get<std::string>().starts_with("level_")) continue;
      const json& rec = r.trace[i + 1];
      EXPECT_EQ(rec["type"], "level") << a;
      EXPECT_EQ(rec["level"], a["params"]["level_index"]) << a;
      ++pairs;
    }
    EXPECT_GE(pairs, 2);
    auto levels = r.Records("level");
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front()["event"], "started");
    EXPECT_EQ(levels.back()["event"], c.event);
    EXPECT_EQ(levels.back()["level"], 1);
    bool sent = false;
    for (auto& a : r.Records("analytics")) sent = sent || a["name"] == c.analytics;
    EXPECT_TRUE(sent) << "the analytics event stays as it was";
  }
}

// Skipped to within a second of a failure, the next board is not failed by what the board
// left behind: board 15's stored failure pours poison into its cup, and the old board's cup
// still met its poison for the frame before it went (the new board stands in its place).
TEST_F(LevelRecordTest, ASkipRightAfterAFailureLeavesTheNextBoardOpen) {
  std::vector<std::string> lines = {R"({"do": "wait_for", "type": "level", "name": "started", "timeout": 5})",
                                    R"({"do": "press", "target": "Canvas/MenuPanel/PlayButton"})"};
  for (auto& l : ReadLines(ResolvedContentDir() + "/solutions/level15.fail.jsonl"))
    if (l.find("settled") == std::string::npos || lines.size() < 4) lines.push_back(l);
  lines.push_back(R"({"do": "wait_for", "type": "level", "name": "failed", "timeout": 40})");
  lines.push_back(R"({"do": "hold", "world": [100, 100], "frames": 60})");
  lines.push_back(R"({"do": "call", "target": "GameManager", "op": "SkipLevel"})");
  lines.push_back(R"({"do": "hold", "world": [100, 100], "frames": 120})");
  HeadlessResult r = RunHeadless(lines, {"--start-level", "15"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int failed15 = 0;
  for (auto& rec : r.Records("level")) {
    EXPECT_FALSE(IsLevelRecord(rec, "failed", 16)) << rec;
    failed15 += IsLevelRecord(rec, "failed", 15);
  }
  EXPECT_GE(failed15, 1);
}

}  // namespace
}  // namespace pf::test
