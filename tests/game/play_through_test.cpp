// A scripted headless play of the real program: the ball set falls from the menu into level 1,
// the pins are tapped until every ball is in the cup, Next builds level 2, which is played the
// same way. The trace must show one level's events in their order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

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
  size_t start = IndexOf(t, next, [](const json& r) { return IsLevelRecord(r, "started", 2); });
  size_t move = IndexOf(t, next, is("camera", "event", "move"));
  size_t gone = IndexOf(t, next, [](const json& r) {
    return r["type"] == "board" && r["action"] == "destroy" && r["level"] == 1;
  });
  size_t arrive = IndexOf(t, move, is("camera", "event", "arrive"));
  size_t tap = IndexOf(t, arrive, is("sound", "cue", "pinMove"));
  size_t done = IndexOf(t, tap, [](const json& r) { return IsLevelRecord(r, "completed", 2); });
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


std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

int Count(const std::vector<json>& trace, const std::function<bool(const json&)>& pred) {
  int n = 0;
  for (auto& r : trace)
    if (pred(r)) ++n;
  return n;
}

bool CompletePanelShown(const json& r) {
  return r["type"] == "active" && r["path"] == "Canvas/LevelCompletedPanel" && r["active"] == true;
}
bool CountStored(const json& r, int value) {
  return r["type"] == "store" && r["key"] == "LevelCompleted" && r["value"] == value;
}

// The cup counts every ball, the player pauses at once and restarts: the completion is
// dropped with the board, and the level is won again on the rebuilt one.
TEST_F(PlayThrough, PauseRestartThenWin) {
  std::vector<std::string> script = Concat({
      {R"({"at": 1, "do": "press", "target": "Canvas/MenuPanel/PlayButton"})",
       R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})"},
      Solution(1),
      {R"({"do": "press", "target": "Canvas/GameplayPanel/PauseButton"})",
       R"({"do": "hold", "world": [100, 100], "frames": 30})",
       R"({"do": "press", "target": "Canvas/PausePanel/Panel/RestartButton"})"},
      Solution(1),
      {R"({"do": "wait_for", "type": "ads", "name": "ShowInterstitial", "timeout": 10})", R"({"do": "dump"})",
       R"({"do": "quit"})"},
  });
  HeadlessResult play = RunHeadless(script);
  ASSERT_EQ(play.exitCode, 0) << play.err;
  const auto& t = play.trace;
  auto completed = [](const json& r) { return IsLevelRecord(r, "completed"); };
  size_t first = IndexOf(t, 0, completed);
  size_t rebuilt = IndexOf(t, first, [](const json& r) {
    return r["type"] == "board" && r["action"] == "create" && r["level"] == 1;
  });
  size_t second = IndexOf(t, rebuilt, completed);
  ASSERT_LT(second, t.size());
  // Nothing of the first completion lands: no panel, no count, no interstitial before the
  // second one; then exactly one of each.
  for (size_t i = first; i < second; ++i) {
    EXPECT_FALSE(CompletePanelShown(t[i])) << t[i].dump();
    EXPECT_FALSE(t[i]["type"] == "store" && t[i]["key"] == "LevelCompleted") << t[i].dump();
    EXPECT_FALSE(t[i]["type"] == "ads" && t[i]["action"] == "ShowInterstitial") << t[i].dump();
  }
  EXPECT_EQ(Count(t, CompletePanelShown), 1);
  EXPECT_EQ(Count(t, [](const json& r) { return CountStored(r, 1); }), 1);
  auto st = play.Records("state");
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0]["store"]["LevelCompleted"], 1);
  EXPECT_EQ(st[0]["currentLevelNumber"], 2);
  for (auto& r : play.Records("log")) EXPECT_NE(r["level"], "error") << r.dump();
}

// The last board won, home from its panel, play again: the next pass starts at level 1 with a
// count of 0, and Next after it goes on with level 2.
TEST_F(PlayThrough, LastBoardHomePlayWinNext) {
  const int last = ShippedLevelCount();
  ASSERT_GT(last, 1);
  namespace fs = std::filesystem;
  fs::path data = tempDir() / "last";
  const std::vector<std::string> panelThenButtons = {
      R"({"do": "wait_for", "type": "ads", "name": "ShowInterstitial", "timeout": 10})",
      R"({"do": "hold", "world": [100, 100], "frames": 60})",
  };
  fs::path script = WriteScript(Concat({
      {R"({"at": 1, "do": "press", "target": "Canvas/MenuPanel/PlayButton"})",
       R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})"},
      Solution(last),
      panelThenButtons,
      {R"({"do": "press", "target": "Canvas/LevelCompletedPanel/Panel/Buttons/HomeButton"})",
       R"({"do": "hold", "world": [100, 100], "frames": 60})",
       R"({"do": "press", "target": "Canvas/MenuPanel/PlayButton"})",
       R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})"},
      Solution(1),
      panelThenButtons,
      {R"({"do": "press", "target": "Canvas/LevelCompletedPanel/Panel/Buttons/NextButton"})",
       R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})",
       R"({"do": "dump", "components": ["GUI_TopBar"]})", R"({"do": "quit"})"},
  }), "last.jsonl");
  fs::path tracePath = tempDir() / "last.trace.jsonl";
  ProgramResult p = RunProgram({"--headless", "--seed", "1", "--data-dir", data.string(), "--content",
                                ResolvedContentDir(), "--script", script.string(), "--trace", tracePath.string(),
                                "--start-level", std::to_string(last)});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  std::vector<json> t;
  {
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);) t.push_back(json::parse(line));
  }
  auto event = [](const char* event, int level) {
    return [=](const json& r) { return IsLevelRecord(r, event, level); };
  };
  auto board = [](int level, double y) {
    return [=](const json& r) {
      return r["type"] == "board" && r["action"] == "create" && r["level"] == level && r["y"] == y;
    };
  };
  size_t lastDone = IndexOf(t, 0, event("completed", last));
  size_t counted = IndexOf(t, lastDone, [&](const json& r) { return CountStored(r, last); });
  size_t wrapped = IndexOf(t, counted, [](const json& r) { return CountStored(r, 0); });
  size_t home = IndexOf(t, wrapped, board(1, -38.4));
  size_t oneDone = IndexOf(t, home, event("completed", 1));
  size_t oneCounted = IndexOf(t, oneDone, [](const json& r) { return CountStored(r, 1); });
  size_t next = IndexOf(t, oneCounted, board(2, -76.8));
  size_t twoStart = IndexOf(t, next, event("started", 2));
  for (size_t i : {lastDone, counted, wrapped, home, oneDone, oneCounted, next, twoStart}) ASSERT_LT(i, t.size());
  // The bar shows the new pass: one level done, on its first stage.
  json st;
  for (auto& r : t)
    if (r["type"] == "state") st = r;
  ASSERT_TRUE(st.is_object());
  EXPECT_EQ(st["store"]["LevelCompleted"], 1);
  EXPECT_EQ(st["currentLevelNumber"], 2);
  EXPECT_EQ(st["components"]["GUI_TopBar"]["levelsCounter"], 0);
  EXPECT_NEAR(st["components"]["GUI_TopBar"]["fillAmount"].get<double>(), 0.2, 1e-6);
  for (auto& r : t) {
    if (r["type"] == "log") {
      EXPECT_NE(r["level"], "error") << r.dump();
    }
  }
}


// The settings' privacy link in a headless run: a trace record, and no browser started (a
// stand-in browser on the PATH would leave its mark).
TEST_F(PlayThrough, PrivacyLinkIsRecordedNotOpened) {
  namespace fs = std::filesystem;
  fs::path bin = tempDir() / "bin", opened = tempDir() / "browser-ran";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\ntouch " << opened << "\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  HeadlessResult play = RunHeadless({
      R"({"at": 1, "do": "press", "target": "Canvas/MenuPanel/SettingsButton"})",
      R"({"do": "hold", "world": [100, 100], "frames": 30})",
      R"({"do": "press", "target": "Canvas/SettingsPanel/Panel/PrivacyButton"})",
      R"({"do": "hold", "world": [100, 100], "frames": 30})",
      R"({"do": "quit"})",
  });
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_EQ(play.exitCode, 0) << play.err;
  auto links = play.Records("link");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["url"].get<std::string>().rfind("https://", 0), 0u) << links[0].dump();
  EXPECT_FALSE(fs::exists(opened));
}

}  // namespace
}  // namespace pf::test
