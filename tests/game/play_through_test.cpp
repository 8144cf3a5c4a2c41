// A scripted headless play of the real program: the ball set falls from the menu into level 1,
// the pins are tapped until every ball is in the cup, Next builds level 2, which is played the
// same way. The trace must show one level's events in their order.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class PlayThrough : public GameTest {};

size_t IndexOf(const std::vector<json>& trace, size_t from, const std::function<bool(const json&)>& pred) {
  for (size_t i = from; i < trace.size(); ++i)
    if (pred(trace[i])) return i;
  return trace.size();
}

// The board's stored solution (content/solutions/), which waits on the board, not on times.
std::vector<std::string> Solution(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "/content/solutions/level%02d.jsonl", level);
  std::ifstream in(std::string(PINFLOW_SOURCE_DIR) + name);
  std::vector<std::string> lines;
  for (std::string s; std::getline(in, s);)
    if (!s.empty()) lines.push_back(s);
  EXPECT_FALSE(lines.empty()) << name;
  return lines;
}

TEST_F(PlayThrough, MenuToLevelOneThenNextAndLevelTwo) {
  std::vector<std::string> script = {
      R"({"at": 1, "do": "press", "target": "Canvas/MenuPanel/PlayButton"})",
      R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})",
  };
  for (auto& l : Solution(1)) script.push_back(l);
  for (const char* l : {
           R"({"do": "wait_for", "type": "ads", "name": "ShowInterstitial", "timeout": 10})",
           // The panel's buttons come in 2.35 s after it shows, 0.85 s after the interstitial.
           R"({"do": "hold", "world": [100, 100], "frames": 60})",
           R"({"do": "press", "target": "Canvas/LevelCompletedPanel/Panel/Buttons/NextButton"})",
           R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})",
       })
    script.push_back(l);
  for (auto& l : Solution(2)) script.push_back(l);
  for (const char* l : {
           R"({"do": "wait_for", "type": "ads", "name": "ShowInterstitial", "timeout": 10})",
           R"({"do": "dump"})",
           R"({"do": "quit"})",
       })
    script.push_back(l);
  HeadlessResult play = RunHeadless(script);
  ASSERT_EQ(play.exitCode, 0) << play.err;
  const auto& t = play.trace;
  auto is = [](const char* type, const char* key, const char* value) {
    return [=](const json& r) { return r["type"] == type && r.contains(key) && r[key] == value; };
  };
  // One level, in order: Next → board created below → camera moves → level start reported →
  // previous board gone → pin taps → completion events → coins and progress stored → panel.
  size_t next = IndexOf(t, 0, [](const json& r) {
    return r["type"] == "board" && r["action"] == "create" && r["level"] == 2;
  });
  ASSERT_LT(next, t.size());
  EXPECT_DOUBLE_EQ(t[next]["y"].get<double>(), -76.8);
  size_t start = IndexOf(t, next, [](const json& r) {
    return r["type"] == "analytics" && r["name"] == "level_start_1.1.1" && r["params"]["level_index"] == 2;
  });
  size_t move = IndexOf(t, next, is("camera", "event", "move"));
  size_t gone = IndexOf(t, next, [](const json& r) {
    return r["type"] == "board" && r["action"] == "destroy" && r["level"] == 1;
  });
  size_t arrive = IndexOf(t, move, is("camera", "event", "arrive"));
  size_t tap = IndexOf(t, arrive, is("sound", "cue", "pinMove"));
  size_t done = IndexOf(t, tap, [](const json& r) {
    return r["type"] == "analytics" && r["name"] == "level_complete_1.1.1" && r["params"]["level_index"] == 2;
  });
  size_t coins = IndexOf(t, done, is("store", "key", "Coins"));
  size_t panel = IndexOf(t, done, [](const json& r) {
    return r["type"] == "active" && r["path"] == "Canvas/LevelCompletedPanel" && r["active"] == true;
  });
  for (size_t i : {start, move, gone, arrive, tap, done, coins, panel}) ASSERT_LT(i, t.size());
  EXPECT_LT(move, arrive);
  EXPECT_LT(arrive, tap);
  EXPECT_LT(tap, done);
  EXPECT_LE(coins, panel);
  // The finished board goes 5 s after the new one was created.
  EXPECT_NEAR(t[gone]["gt"].get<double>() - t[next]["gt"].get<double>(), 5.0, 0.05);
  auto st = play.Records("state");
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0]["store"]["LevelCompleted"], 2);
  EXPECT_EQ(st[0]["currentLevelNumber"], 3);
  // No error line along the way.
  for (auto& r : play.Records("log")) EXPECT_NE(r["level"], "error") << r.dump();
}

}  // namespace
}  // namespace pf::test
