// The services inside the shipped game: the banner's timing, rewards reaching the game
// manager's handlers, the analytics events on file, the analytics bootstrap and a headless
// script that earns every reward.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/platform/platform.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/sdk/ads_sdk.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "services/tovrin_ads_manager.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

const char* kUnits = R"({"ads": {"interstitialUnitId": "test-inter", "bannerUnitId": "test-banner",
                                 "rewardedUnitId": "test-rewarded"}})";

class ServicesGame : public GameTest {
 protected:
  void StartGame(const std::string& settings = kUnits) {
    WriteFile("data/services.json", settings);
    Start();
    Frames(1);
  }
  TovrinAdsManager& ads() { return *TovrinAdsManager::Instance; }
  GameManager& gm() { return *GameManager::Instance; }
  int logged(const std::string& line) const {
    return static_cast<int>(std::count(LogLines().begin(), LogLines().end(), line));
  }
  int adRecords(const std::string& action, const std::string& format) {
    int n = 0;
    for (auto& r : Records("ads"))
      if (r["action"] == action && r.value("format", "") == format) ++n;
    return n;
  }
  // Shows a rewarded video for `kind` as a panel does, once one has loaded.
  void ShowVideo(int kind) {
    Seconds(1.1);
    ads().RewardedID = kind;
    ads().ShowRewardedAd();
    ASSERT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
  }
};

TEST_F(ServicesGame, BannerShowsTwoSecondsAfterStartAndStaysThroughPlay) {
  StartGame();
  Seconds(1.9);
  EXPECT_FALSE(AdsSdk::bannerVisible());
  Seconds(0.2);
  EXPECT_TRUE(AdsSdk::bannerVisible());
  ASSERT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(4);
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Interstitial) << "the interstitial after the result";
  ASSERT_TRUE(actions().Ad("close"));
  ASSERT_TRUE(Call("GameManager", "NextLevelButton"));
  ASSERT_TRUE(Call("GameManager", "LevelFailed"));
  Seconds(3);
  EXPECT_TRUE(AdsSdk::bannerVisible()) << "never hidden in play";
  EXPECT_EQ(adRecords("hide", "banner"), 1) << "only the hidden load at start";
}

// A deployment that blanks the shipped demo units.
TEST_F(ServicesGame, WithoutUnitIdentifiersNothingLoadsAndTheGamePlaysOn) {
  StartGame(R"({"ads": {"interstitialUnitId": "", "bannerUnitId": "", "rewardedUnitId": ""}})");
  Seconds(2.5);
  EXPECT_FALSE(AdsSdk::bannerVisible());
  EXPECT_EQ(logged("warning: ads: no ad unit identifier is configured for the banner; it will not load"), 1);
  ASSERT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(4);
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::None);
  EXPECT_EQ(gm().currentLevelNumber, 2);
}

TEST_F(ServicesGame, WatchedSkipVideoSkipsTheLevelOneSecondLater) {
  StartGame();
  ASSERT_TRUE(Call("GameManager", "LevelFailed"));
  Seconds(2.5);
  ASSERT_TRUE(actions().Ad("close"));  // the interstitial after the failed panel
  ShowVideo(2);
  int requests = adRecords("request", "rewarded");
  ASSERT_TRUE(actions().Ad("earn"));
  Frames(1);
  EXPECT_EQ(logged("info: 2"), 1);
  EXPECT_EQ(ads().RewardedID, 0);
  EXPECT_EQ(adRecords("request", "rewarded"), requests + 1) << "a new video loads after the close";
  EXPECT_EQ(gm().currentLevelNumber, 1);
  Seconds(0.9);
  EXPECT_EQ(gm().currentLevelNumber, 1);
  Seconds(0.2);
  EXPECT_EQ(gm().currentLevelNumber, 2) << "skipped 1 s after the reward";
}

TEST_F(ServicesGame, GetRewardTwiceGivesTheFreeCoinsOnce) {
  StartGame();
  if (!gm().freeCoinsSprite) GTEST_SKIP() << "the free-coins offer is not in this build's content yet";
  ads().RewardedID = 3;
  ASSERT_TRUE(Call("TovrinAdsManager", "GetReward"));
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 500);
  ASSERT_TRUE(Call("TovrinAdsManager", "GetReward"));
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 500);
  EXPECT_EQ(logged("info: 3"), 1);
  EXPECT_EQ(logged("info: 0"), 1);
}

TEST_F(ServicesGame, DoubleCoinsVideoQuadruplesTheLevelsPay) {
  StartGame();
  gm().levelCoinsGained = 100;
  ASSERT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(4);
  ASSERT_TRUE(actions().Ad("close"));
  ShowVideo(1);
  ASSERT_TRUE(actions().Ad("earn"));
  Frames(1);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 400);
  EXPECT_EQ(gm().levelCoinsGained, 400);
  EXPECT_FALSE(gm().DoubleCoinsButton->interactable);
}

TEST_F(ServicesGame, LevelEventsOnFileWithTheirLevelIndex) {
  StartGame();
  ASSERT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(4);
  ASSERT_TRUE(Call("GameManager", "NextLevelButton"));
  ASSERT_TRUE(Call("GameManager", "LevelFailed"));
  ASSERT_TRUE(Call("GameManager", "LevelFailed"));  // a second hazard in the same level
  Seconds(3);
  ASSERT_TRUE(Call("GameManager", "ResetFailed"));
  ASSERT_TRUE(Call("GameManager", "RestartLevel"));  // sends nothing
  Frames(1);
  std::ifstream in(dataDir() / "analytics.jsonl");
  std::vector<std::string> seen;
  for (std::string line; std::getline(in, line);) {
    auto r = json::parse(line);
    EXPECT_TRUE(r["time"].is_number());
    EXPECT_TRUE(r["run"].is_string());
    if (r["channel"] == "engine")
      seen.push_back(r["name"].get<std::string>() + " " + std::to_string(r["params"]["level_index"].get<int>()));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"level_start_1.1.1 1", "level_complete_1.1.1 1", "level_start_1.1.1 2",
                                            "level_failed_1.1.1 2", "level_failed_1.1.1 2"}));
}

TEST_F(ServicesGame, AnalyticsBootstrapFailureReachesTheLogAndTheLabel) {
  StartGame(R"({"analytics": {"dependencyStatus": "UnavailableUpdating"}})");
  Frames(2);
  const std::string msg = "Could not resolve all Firebase dependencies: UnavailableUpdating";
  EXPECT_EQ(logged("error: " + msg), 1);
  EXPECT_EQ(logged("info: " + msg), 1);
  EXPECT_EQ(Find("DebugCanvas/AnalyticsStatus")->GetComponent<ui::Text>()->text, msg);
  for (auto& r : Records("analytics")) EXPECT_NE(r["channel"], "sdk");
}

TEST_F(ServicesGame, ABadSettingsFileIsReportedAndTheDefaultsServe) {
  StartGame(R"({"ads": {"loadDelay": "soon"}})");
  EXPECT_TRUE(LogContains("services.json: \"ads.loadDelay\" must be a number"));
  EXPECT_TRUE(ads().isAdsInitialized);
}

TEST_F(ServicesGame, HeadlessScriptEarnsEachReward) {
  for (const char* panel : {"GUI_FreeCoins", "GUI_Complete", "GUI_Failed"})
    if (!Registry::Find(panel)) GTEST_SKIP() << panel << " is not in this build yet";
  WriteFile("data1/services.json", kUnits);
  auto run = RunHeadless({
      // 3: free coins from the menu's offer
      R"({"do": "call", "at": 1.5, "target": "GUI_FreeCoins", "op": "GetFreeCoins"})",
      R"({"do": "ad", "action": "earn"})",
      // 1: double coins on the complete panel (after its interstitial)
      R"({"do": "call", "at": 2, "target": "GameManager", "op": "LevelComplete"})",
      R"({"do": "ad", "at": 6, "action": "close"})",
      R"({"do": "call", "at": 7, "target": "GUI_Complete", "op": "DoubleCoins"})",
      R"({"do": "ad", "action": "earn"})",
      // 2: skip on the failed panel
      R"({"do": "call", "at": 8, "target": "GameManager", "op": "NextLevelButton"})",
      R"({"do": "call", "at": 9, "target": "GameManager", "op": "LevelFailed"})",
      R"({"do": "ad", "at": 12, "action": "close"})",
      R"({"do": "call", "at": 13, "target": "GUI_Failed", "op": "SkipLevel"})",
      R"({"do": "ad", "action": "earn"})",
      R"({"do": "quit", "at": 15.5})",
  });
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> effects;
  for (auto& r : run.trace) {
    if (r["type"] == "ads" && r["action"] == "earned") effects.push_back("earned");
    if (r["type"] == "store" && r.value("key", "") == "Coins") effects.push_back("Coins " + r["value"].dump());
    if (r["type"] == "board" && r["action"] == "create") effects.push_back("board " + r["level"].dump());
  }
  // Start-up builds level 1; free coins +500; the complete pay (0) then x4 (still 0 coins
  // in the tally, so the store write repeats 500); next builds 2; the skip builds 3.
  EXPECT_EQ(effects, (std::vector<std::string>{"board 1", "earned", "Coins 500", "Coins 500", "earned",
                                               "Coins 500", "board 2", "earned", "board 3"}));
}


// Each run is a session of its own in the appended file: its own identifier and start. Headless
// ones come from the seed and the data directory's count, so a fresh directory gets the same
// bytes again.
TEST_F(ServicesGame, EachRunIsASessionOfItsOwn) {
  namespace fs = std::filesystem;
  auto script = WriteScript({R"({"at": 0.5, "do": "quit"})"}, "quit.jsonl");
  auto run = [&](const fs::path& data, const std::string& seed) {
    ProgramResult p = RunProgram({"--headless", "--seed", seed, "--data-dir", data.string(), "--content",
                                  ResolvedContentDir(), "--script", script.string()});
    EXPECT_EQ(p.exitCode, 0) << p.err;
  };
  auto lines = [](const fs::path& data) {
    std::ifstream in(data / "analytics.jsonl");
    std::vector<json> out;
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
  };
  fs::path a = tempDir() / "a", b = tempDir() / "b";
  run(a, "4");
  size_t first = lines(a).size();
  run(a, "4");
  run(b, "4");
  auto all = lines(a);
  ASSERT_GT(first, 0u);
  ASSERT_EQ(all.size(), 2 * first);
  for (size_t i = 0; i < all.size(); ++i) {
    bool second = i >= first;
    EXPECT_EQ(all[i]["run"], second ? "seed-4-2" : "seed-4-1") << all[i].dump();
    EXPECT_EQ(all[i]["started"], second ? "1970-01-01T00:00:02Z" : "1970-01-01T00:00:01Z") << all[i].dump();
  }
  auto text = [](const fs::path& f) {
    std::ifstream in(f);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string fresh = text(b / "analytics.jsonl");
  EXPECT_EQ(fresh, text(a / "analytics.jsonl").substr(0, fresh.size())) << "a fresh directory: the same first session";
  EXPECT_EQ(lines(b).size(), first);
}


// A fresh install, with no settings of its own: the shipped demo units load, the banner shows,
// the interstitial follows a result and a rewarded video pays its reward.
TEST_F(ServicesGame, FreshInstallShowsTheDemoAdsAndPaysTheirRewards) {
  ASSERT_FALSE(std::filesystem::exists(dataDir() / "services.json"));
  Start();
  Frames(1);
  Seconds(2.5);
  EXPECT_TRUE(AdsSdk::bannerVisible());
  for (auto& l : LogLines()) EXPECT_EQ(l.find("no ad unit identifier"), std::string::npos) << l;
  gm().levelCoinsGained = 100;
  ASSERT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(3.6);
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Interstitial);
  ASSERT_TRUE(actions().Ad("close"));
  Seconds(1.0);  // the panel's buttons come in
  Press("Canvas/LevelCompletedPanel/Panel/Buttons/DoubleCoinsButton");
  ASSERT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
  ASSERT_TRUE(actions().Ad("earn"));
  Frames(2);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 400);
}

// An offer is shown as unavailable while its video cannot be shown (not loaded yet, offline),
// and a press on it asks for nothing; once a video is ready it is offered again. A double-coins
// button already used stays off whatever the videos do.
TEST_F(ServicesGame, OffersWithoutAVideoShowAsUnavailable) {
  StartGame(R"({"ads": {"loadDelay": 2.0}})");
  const std::string offer = "Canvas/MenuPanel/FreeCoins";
  auto* button = Find(offer)->GetComponent<ui::Button>();
  Seconds(1.0);  // the offer slides in; its video is still loading
  EXPECT_FALSE(button->available);
  EXPECT_EQ(button->currentTint(), button->disabledColor);
  int asked = adRecords("ShowRewardedAd", "");
  Press(offer);
  EXPECT_EQ(adRecords("ShowRewardedAd", ""), asked) << "a press on an unavailable offer asks for nothing";
  Seconds(1.2);
  EXPECT_TRUE(button->available);
  EXPECT_EQ(button->currentTint(), button->normalColor);
  Platform::SetOffline(true);
  Frames(1);
  EXPECT_FALSE(button->available) << "offline, no video can be shown";
  Platform::SetOffline(false);
  Frames(1);
  EXPECT_TRUE(button->available);

  auto* twice = gm().DoubleCoinsButton.get();
  ASSERT_TRUE(Call("GameManager", "DoubleCoinsADFinished"));
  gm().levelCompletedPanel->SetActive(true);
  Frames(1);
  EXPECT_TRUE(twice->available);
  EXPECT_FALSE(twice->usable()) << "used once for this level";
}


// The shipped game after a failed video load: the offer waits as unavailable, the load is tried
// again after the back-off, and the offer then works.
TEST_F(ServicesGame, AFailedVideoLoadIsTriedAgainAndTheOfferComesBack) {
  session();  // the shipped settings: the demo units
  ASSERT_TRUE(AdsSdk::AnswerScript("fail_load"));  // the manager's first request: the video
  Start();
  Frames(1);
  const std::string offer = "Canvas/MenuPanel/FreeCoins";
  auto* button = Find(offer)->GetComponent<ui::Button>();
  Seconds(2.5);  // failed at 1 s; tried again at 3 s
  EXPECT_FALSE(button->available);
  EXPECT_EQ(adRecords("RetryRewardedAd", ""), 1);
  Seconds(1.7);
  ASSERT_TRUE(button->available);
  Press(offer);
  ASSERT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
  ASSERT_TRUE(actions().Ad("earn"));
  Frames(2);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 500);
}

}  // namespace
}  // namespace pf::test
