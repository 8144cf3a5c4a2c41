// A whole session of the real program, scripted: from a fresh start through the menu, a
// completed level with doubled coins, a failed level skipped with a video, to a pin head bought
// and chosen in the shop.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

using Step = std::pair<const char*, std::function<bool(const json&)>>;

bool Is(const json& r, const char* type) { return r["type"] == type; }
// The type is tested first: && stops at a record of another type, and an absent key must not be
// read from a const json. The value is the total after the write, not the amount paid.
bool StoreWrite(const json& r, const char* key, int value) {
  return Is(r, "store") && r["key"] == key && r["value"] == value;
}
// The kinds as the steps below use them: 1 doubles a level's coins, 2 skips a failed level, 3
// gives free coins, from the menu and from the shop alike.
bool Rewarded(const json& r, int kind) {
  return Is(r, "ads") && r["action"] == "ShowRewardedAd" && r["RewardedID"] == kind;
}

using ScreensPlayThrough = GameTest;

// The program runs apart from this test, so the check has two halves: a script that drives it,
// paced by wait_for events and held frames, and a trace that is read once it has ended.
TEST_F(ScreensPlayThrough, MenuLevelsRewardsAndShopInTheTrace) {
  namespace fs = std::filesystem;
  // The same run folder is handed over as --data-dir, so the ad settings have to be written before
  // the program starts; the steps with videos depend on them.
  fs::path data = tempDir() / "run";
  WriteFile("run/services.json",
            R"({"ads": {"interstitialUnitId": "inter", "bannerUnitId": "banner", "rewardedUnitId": "rewarded",
                        "loadDelay": 0.1}})");
  // Waits between steps are frames of a pointer held off the screen.
  fs::path script = WriteScript({
      R"({"do": "press", "target": "Canvas/MenuPanel/PlayButton", "at": 1})",
      R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})",
      R"({"do": "hold", "world": [100, 100], "frames": 120})",
      R"({"do": "tap", "target": "board:Pin1/Bar"})",
      R"({"do": "wait_for", "type": "level", "name": "completed", "timeout": 30})",
      R"({"do": "wait_for", "type": "ads", "name": "show", "timeout": 10})",
      R"({"do": "ad", "action": "close"})",
      R"({"do": "hold", "world": [100, 100], "frames": 90})",
      R"({"do": "press", "target": "Canvas/LevelCompletedPanel/Panel/Buttons/DoubleCoinsButton"})",
      R"({"do": "ad", "action": "earn"})",
      R"({"do": "hold", "world": [100, 100], "frames": 10})",
      R"({"do": "press", "target": "Canvas/LevelCompletedPanel/Panel/Buttons/NextButton"})",
      R"({"do": "wait_for", "type": "camera", "name": "arrive", "timeout": 30})",
      R"({"do": "call", "target": "GameManager", "op": "LevelFailed"})",
      R"({"do": "wait_for", "type": "sound", "name": "levelFailedPanel", "timeout": 10})",
      R"({"do": "hold", "world": [100, 100], "frames": 150})",
      R"({"do": "ad", "action": "close"})",
      R"({"do": "press", "target": "Canvas/LevelFailedPanel/Panel/Buttons/SkipButton"})",
      R"({"do": "ad", "action": "earn"})",
      R"({"do": "wait_for", "type": "board", "name": "create", "timeout": 10})",
      R"({"do": "press", "target": "Canvas/GameplayPanel/PauseButton"})",
      R"({"do": "hold", "world": [100, 100], "frames": 30})",
      R"({"do": "press", "target": "Canvas/PausePanel/Panel/HomeButton"})",
      R"({"do": "hold", "world": [100, 100], "frames": 60})",
      R"({"do": "press", "target": "Canvas/MenuPanel/FreeCoins"})",
      R"({"do": "ad", "action": "earn"})",
      R"({"do": "hold", "world": [100, 100], "frames": 30})",
      R"({"do": "press", "target": "Canvas/MenuPanel/ShopButton"})",
      R"({"do": "hold", "world": [100, 100], "frames": 30})",
      R"({"do": "press", "target": "Canvas/ShopPanel/Panel/PinsFrame/VideoButton"})",
      R"({"do": "ad", "action": "earn"})",
      R"({"do": "hold", "world": [100, 100], "frames": 30})",
      R"({"do": "press", "target": "Canvas/ShopPanel/Panel/PinsFrame/BuyButton"})",
      R"({"do": "hold", "world": [100, 100], "frames": 150})",
      R"({"do": "press", "target": "Canvas/ShopPanel/Panel/PinsFrame/Pin1"})",
      R"({"do": "dump", "components": ["GameManager"]})",
      R"({"do": "quit"})",
  });
  fs::path tracePath = tempDir() / "run.trace.jsonl";
  ProgramResult p = RunProgram({"--headless", "--seed", "1", "--data-dir", data.string(), "--script", script.string(),
                                "--trace", tracePath.string()});
  ASSERT_EQ(p.exitCode, 0) << p.err;
  std::vector<json> trace;
  {
    // One JSON record a line, kept in the order written, which the search below depends on. If the
    // file cannot be opened the trace stays empty, and the first step is then reported missing.
    std::ifstream in(tracePath);
    std::string line;
    while (std::getline(in, line)) trace.push_back(json::parse(line));
  }

  // Milestones in the order they must occur; records between them are ignored. The balance can be
  // followed through them: 50 for level 1, 200 after the video, 700 and 1200 after two free-coin
  // videos of 500, then 200 again once 1000 is paid for the pin head.
  const std::vector<Step> steps = {
      {"the play button hides the menu",
       [](const json& r) { return Is(r, "active") && r["path"] == "Canvas/MenuPanel" && r["active"] == false; }},
      {"the camera arrives at level 1", [](const json& r) { return Is(r, "camera") && r["event"] == "arrive"; }},
      {"level 1 is complete", [](const json& r) { return IsLevelRecord(r, "completed", 1); }},
      {"its coins are paid", [](const json& r) { return StoreWrite(r, "Coins", 50); }},
      {"the complete panel shows",
       [](const json& r) { return Is(r, "active") && r["path"] == "Canvas/LevelCompletedPanel" && r["active"] == true; }},
      {"a video to double the coins", [](const json& r) { return Rewarded(r, 1); }},
      {"four times the tally", [](const json& r) { return StoreWrite(r, "Coins", 200); }},
      {"level 2 starts", [](const json& r) { return IsLevelRecord(r, "started", 2); }},
      {"level 2 fails", [](const json& r) { return IsLevelRecord(r, "failed", 2); }},
      {"the failed panel shows",
       [](const json& r) { return Is(r, "active") && r["path"] == "Canvas/LevelFailedPanel" && r["active"] == true; }},
      {"a video to skip it", [](const json& r) { return Rewarded(r, 2); }},
      {"the skip counts the level", [](const json& r) { return StoreWrite(r, "LevelCompleted", 2); }},
      {"level 3 is built", [](const json& r) { return Is(r, "board") && r["action"] == "create" && r["level"] == 3; }},
      {"home shows the menu",
       [](const json& r) { return Is(r, "active") && r["path"] == "Canvas/MenuPanel" && r["active"] == true; }},
      {"free coins from the menu", [](const json& r) { return Rewarded(r, 3); }},
      {"500 more", [](const json& r) { return StoreWrite(r, "Coins", 700); }},
      {"the shop opens",
       [](const json& r) { return Is(r, "active") && r["path"] == "Canvas/ShopPanel" && r["active"] == true; }},
      {"free coins from the shop", [](const json& r) { return Rewarded(r, 3); }},
      {"500 more again", [](const json& r) { return StoreWrite(r, "Coins", 1200); }},
      {"the pin head is paid", [](const json& r) { return StoreWrite(r, "Coins", 200); }},
      {"and unlocked with the payment", [](const json& r) { return StoreWrite(r, "UnlockPinsCounter", 1); }},
      {"it is chosen", [](const json& r) { return StoreWrite(r, "SelectedPinNumber", 1); }},
      {"the run ends as scripted", [](const json& r) { return Is(r, "end") && r["reason"] == "quit"; }},
  };
  // The search never goes back, which is what makes this a check of order. Coins 200 is expected
  // twice, after the doubling and after the purchase, and the second time only a record that
  // follows the 1200 will do.
  size_t at = 0;
  int payFrame = -1;
  for (const auto& [what, matches] : steps) {
    while (at < trace.size() && !matches(trace[at])) ++at;
    ASSERT_LT(at, trace.size()) << "missing from the trace, in order: " << what;
    // Payment and unlock must fall in one frame, so that in no frame are the coins gone and the
    // pin head still locked. The two steps are known by their text: reword it here and in the list
    // together, or the frames are no longer compared.
    if (std::string(what) == "the pin head is paid") payFrame = trace[at]["frame"];
    if (std::string(what) == "and unlocked with the payment") {
      EXPECT_EQ(trace[at]["frame"], payFrame);
    }
    // Uses up the matched record, so that two steps alike, such as the two videos of kind 3, need
    // two records.
    ++at;
  }
  // Goes over the whole trace again, as the search passes by records it did not ask for and an
  // error logged among them would go unnoticed.
  for (auto& r : trace) {
    if (Is(r, "log")) {
      EXPECT_NE(r["level"], "error") << r.dump();
    }
  }
}

}  // namespace
}  // namespace pf::test
