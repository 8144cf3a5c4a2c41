// The advertising manager on its own: a scene with the manager (and, where a reward is
// dispatched, an idle game manager), the SDK stand-in driven by the frame clock and script
// answers, the trace and the log in memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/trace.hpp"
#include "engine/sdk/ads_sdk.hpp"
#include "game/game_manager.hpp"
#include "services/tovrin_ads_manager.hpp"

using namespace pf;

namespace {

class AdsManagerTest : public ::testing::Test {
 protected:
  AdsManagerTest() {
    Log::SetQuiet(true);
    sink = Log::AddSink([this](LogLevel, const std::string& t) { log.push_back(t); });
    Trace::SetSink([this](const std::string& type, nlohmann::json f) {
      if (type == "ads") ads.push_back(f["action"].get<std::string>() + " " + f.value("format", ""));
    });
    AdsSettings s;
    s.interstitialUnitId = "unit-i";
    s.bannerUnitId = "unit-b";
    s.rewardedUnitId = "unit-r";
    AdsSdk::Configure(s);
    Platform::SetOffline(false);
    engine.AddSystem(std::make_unique<AdsSdkSystem>());
  }
  ~AdsManagerTest() override {
    Trace::SetSink({});
    Log::RemoveSink(sink);
    Platform::SetOffline(false);
    AdsSdk::Reset();
  }
  TovrinAdsManager* start() {
    auto* m = engine.scene().CreateObject("AdsManager")->AddComponent<TovrinAdsManager>();
    frames(1);
    return m;
  }
  // An idle game manager: its Instance is set, its start-up never runs.
  GameManager* idleGameManager() {
    auto* gm = engine.scene().CreateObject("GameManager")->AddComponent<GameManager>();
    gm->setEnabled(false);
    return gm;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
  int count(const std::vector<std::string>& v, const std::string& x) {
    return static_cast<int>(std::count(v.begin(), v.end(), x));
  }
  // Lines logged from now on.
  void clearLog() { log.clear(); }

  int sink = 0;
  std::vector<std::string> log, ads;
  Engine engine;
};

TEST_F(AdsManagerTest, StartedOnlineRequestsEverythingAndReportsTheAdapters) {
  auto* m = start();
  EXPECT_TRUE(m->isInternetAvailable);
  EXPECT_TRUE(m->isAdsInitialized);
  EXPECT_TRUE(m->bannerOnce);
  EXPECT_EQ(m->admob_BannerID, "unit-b") << "identifiers come from configuration";
  EXPECT_EQ(ads, (std::vector<std::string>{"initialize ", "request rewarded", "request interstitial",
                                           "request banner", "hide banner"}));
  seconds(1.1);
  EXPECT_TRUE(m->interstitial->IsLoaded());
  EXPECT_TRUE(m->rewardedAd->IsLoaded());
  EXPECT_FALSE(AdsSdk::bannerVisible()) << "the banner loads hidden";
  EXPECT_EQ(count(log, "Adapter: TovrinDirect is initialized."), 1);
  EXPECT_EQ(count(log, "Adapter: TovrinMediation is initialized."), 1);
  EXPECT_EQ(count(log, "Adapter: TovrinVideo not ready."), 1);
  m->ShowSmallAdmobBanner();
  EXPECT_TRUE(AdsSdk::bannerVisible());
}

TEST_F(AdsManagerTest, StartedOfflineTheFirstShowInitialisesAndTheBannerStaysHidden) {
  Platform::SetOffline(true);
  auto* m = start();
  EXPECT_FALSE(m->isAdsInitialized);
  m->ShowInterstitial();
  m->ShowRewardedAd();
  EXPECT_EQ(ads, (std::vector<std::string>{"ShowInterstitial ", "ShowRewardedAd "}))
      << "offline: the requests return at once; nothing is loaded, nothing initialised";

  Platform::SetOffline(false);
  m->ShowSmallAdmobBanner();  // the game's one banner request, 2 s in
  EXPECT_TRUE(m->isAdsInitialized);
  seconds(2);
  EXPECT_FALSE(AdsSdk::bannerVisible()) << "nobody asks for the banner again";
  m->ShowInterstitial();
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Interstitial) << "what loaded meanwhile shows";
}

TEST_F(AdsManagerTest, InterstitialIsRequestedAgainWhenShownAndShowsOnlyWhenLoaded) {
  auto* m = start();
  seconds(1.1);
  auto first = m->interstitial;
  m->ShowInterstitial();
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Interstitial);
  EXPECT_NE(m->interstitial, first) << "the next one is requested while this one is up";
  EXPECT_EQ(ads.back(), "request interstitial");
  ASSERT_TRUE(AdsSdk::AnswerScript("close"));
  m->ShowInterstitial();  // the successor has not finished loading
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::None);
  seconds(1.1);
  m->ShowInterstitial();
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Interstitial);
}

// A failed rewarded load is tried again after a back-off that doubles while the loads keep
// failing (2 s, then 4 s) and starts again at 2 s once a video has loaded. Only the rewarded
// video is retried.
TEST_F(AdsManagerTest, FailedRewardedLoadsAreRetriedAfterABackOff) {
  ASSERT_TRUE(AdsSdk::AnswerScript("fail_load"));  // the first request (the rewarded video)
  auto* m = start();
  seconds(2.9);  // failed at 1 s: the retry is due 2 s later
  EXPECT_EQ(count(ads, "request rewarded"), 1);
  EXPECT_EQ(count(ads, "RetryRewardedAd "), 1);
  EXPECT_FALSE(m->RewardedVideoReady());
  m->RewardedID = 2;
  m->ShowRewardedAd();
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::None);
  EXPECT_EQ(m->RewardedID, 2) << "the skip button's kind waits for a video";

  Platform::SetOffline(true);
  seconds(0.2);
  EXPECT_EQ(count(ads, "request rewarded"), 2) << "retried";
  seconds(4.8);  // failed again (offline) at 4 s: the next try 4 s later
  EXPECT_EQ(count(ads, "request rewarded"), 2);
  Platform::SetOffline(false);
  seconds(0.2);
  EXPECT_EQ(count(ads, "request rewarded"), 3);
  seconds(1.0);
  EXPECT_TRUE(m->RewardedVideoReady());
  EXPECT_EQ(count(ads, "request interstitial"), 1) << "only the rewarded video is retried";

  // After a video has loaded, the next failure waits the first back-off again.
  ASSERT_TRUE(AdsSdk::AnswerScript("fail_load"));
  m->ShowRewardedAd();
  ASSERT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
  ASSERT_TRUE(AdsSdk::AnswerScript("close"));  // the close requests the next one, which fails
  seconds(2.9);
  EXPECT_EQ(count(ads, "request rewarded"), 4);
  seconds(0.3);
  EXPECT_EQ(count(ads, "request rewarded"), 5);
}

TEST_F(AdsManagerTest, RewardedVideoWatchedOrClosedEarly) {
  idleGameManager();
  auto* m = start();
  seconds(1.1);
  struct Case {
    const char* answer;
    int logged;    // lines "2"
    int kindAfter;
  };
  for (const Case& c : {Case{"earn", 1, 0}, Case{"close", 0, 2}}) {
    SCOPED_TRACE(c.answer);
    clearLog();
    int requests = count(ads, "request rewarded");
    m->RewardedID = 2;
    m->ShowRewardedAd();
    ASSERT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
    ASSERT_TRUE(AdsSdk::AnswerScript(c.answer));
    EXPECT_EQ(count(log, "2"), 0) << "notifications wait for the main thread";
    frames(1);
    EXPECT_EQ(count(log, "2"), c.logged);
    EXPECT_EQ(m->RewardedID, c.kindAfter);
    EXPECT_EQ(GameManager::Instance->IsInvoking("SkipLevel"), c.logged == 1);
    EXPECT_EQ(count(ads, "request rewarded"), requests + 1) << "a new video loads after the close";
    GameManager::Instance->CancelInvoke();
    seconds(1.1);
    EXPECT_TRUE(m->rewardedAd->IsLoaded());
  }
}

TEST_F(AdsManagerTest, OneRewardPerEarnedNotificationWhateverTheCloseNotificationsDo) {
  idleGameManager();
  auto* m = start();
  using Note = void (*)(TovrinAdsManager&);
  Note earned = [](TovrinAdsManager& a) { a.HandleUserEarnedReward(nullptr, {}); };
  Note closed = [](TovrinAdsManager& a) { a.HandleRewardedAdClosed(nullptr, {}); };
  struct Case {
    const char* name;
    std::vector<Note> notes;
    int rewards;
  };
  for (const Case& c : {Case{"closed first", {closed, earned}, 1}, Case{"closed twice", {earned, closed, closed}, 1},
                        Case{"never closed", {earned}, 1}, Case{"earned twice", {earned, earned}, 1}}) {
    SCOPED_TRACE(c.name);
    clearLog();
    m->RewardedID = 2;
    for (Note n : c.notes) n(*m);
    EXPECT_EQ(count(log, "2"), c.rewards);
    EXPECT_EQ(m->RewardedID, 0);
    GameManager::Instance->CancelInvoke();
  }
}

TEST_F(AdsManagerTest, GetRewardWithNoKindOnlyLogs) {
  auto* m = start();
  m->RewardedID = 7;
  m->GetReward();
  EXPECT_EQ(m->RewardedID, 7) << "an unknown kind stays";
  m->RewardedID = 0;
  m->GetReward();
  EXPECT_EQ(count(log, "7"), 1);
  EXPECT_EQ(count(log, "0"), 1);
}

TEST_F(AdsManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsItsAds) {
  auto* first = start();
  seconds(1.1);
  first->ShowSmallAdmobBanner();
  auto banner = first->smallBannerView;
  auto* dupObj = engine.scene().CreateObject("LaterAdsManager");
  dupObj->AddComponent<TovrinAdsManager>();
  frames(2);
  // Gone from the scene; the object itself is freed by now and must not be read.
  EXPECT_EQ(engine.scene().Find("LaterAdsManager"), nullptr);
  EXPECT_EQ(TovrinAdsManager::Instance, first);
  EXPECT_EQ(first->smallBannerView, banner);
  EXPECT_TRUE(AdsSdk::bannerVisible()) << "the duplicate's end hides nothing";
  EXPECT_EQ(count(ads, "initialize "), 1);

  engine.scene().Destroy(first->gameObject());
  frames(1);
  EXPECT_FALSE(AdsSdk::bannerVisible()) << "the manager hides its banner when it goes";
  EXPECT_EQ(TovrinAdsManager::Instance, nullptr);
}

}  // namespace
