/*
 * Drives the simulated ads SDK through loading, showing and closing ads, and checks the parser for
 * its settings. The SDK's state is static, so the fixture configures it before each test, resets
 * it afterwards and records its warnings and trace in between. Time reaches the SDK through
 * AdsSdk::Tick, which run() calls in small steps, so delays and countdowns need no real waiting.
 * An ad on screen is ended by a scripted answer, or in interactive mode by a press on its close
 * button.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.hpp"
#include "engine/platform/trace.hpp"
#include "engine/sdk/ads_overlay.hpp"
#include "engine/sdk/ads_sdk.hpp"

using namespace pf;
using namespace pf::ads;

namespace {

class AdsSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    // Both sinks capture this, so TearDown has to remove them before the fixture is destroyed.
    sink = Log::AddSink([this](LogLevel l, const std::string& t) {
      if (l == LogLevel::Warning) warnings.push_back(t);
    });
    Trace::SetSink([this](const std::string& type, nlohmann::json f) {
      // An entry is the action, followed by the format if there is one, as in "show interstitial".
      if (type == "ads") trace.push_back(f["action"].get<std::string>() + (f.contains("format") ? " " + f["format"].get<std::string>() : ""));
    });
    settings.interstitialUnitId = "inter-unit";
    settings.bannerUnitId = "banner-unit";
    settings.rewardedUnitId = "rewarded-unit";
    AdsSdk::Configure(settings);
  }
  void TearDown() override {
    AdsSdk::Reset();
    Trace::SetSink({});
    Log::RemoveSink(sink);
  }
  // Tests that change settings call this to hand the new values to the SDK, which SetUp has
  // already configured.
  void configure() { AdsSdk::Configure(settings); }
  // Runs the SDK's clock from `from` to `to` seconds in 1/60 s frames.
  void run(double to, bool online = true) {
    // The target is a point in time, not a duration, hence calls such as run(now + 30). Adding
    // 1/60 repeatedly drifts a little, so the 1e-9 margin avoids an extra frame just short of the
    // target, and the last Tick then lands on it exactly.
    for (; now < to - 1e-9; now += 1.0 / 60) AdsSdk::Tick(now, online);
    AdsSdk::Tick(to, online);
    now = to;
  }
  AdsSettings settings;
  double now = 0;
  std::vector<std::string> warnings, trace;
  int sink = 0;
};

TEST_F(AdsSdkTest, LoadCompletesAfterTheDelayOnlyWhenOnline) {
  InterstitialAd online("inter-unit"), offline("inter-unit");
  online.LoadAd(AdRequest::Builder().Build());
  run(0.9);
  EXPECT_FALSE(online.IsLoaded());  // loading takes the configured second
  run(1.0);
  EXPECT_TRUE(online.IsLoaded());

  // Requested at 1 s and due at 2 s, so the run to 2.5 s passes the due time offline. Coming back
  // online until 5 s must not revive the request.
  offline.LoadAd(AdRequest::Builder().Build());
  run(2.5, /*online=*/false);
  EXPECT_FALSE(offline.IsLoaded());
  run(5);
  EXPECT_FALSE(offline.IsLoaded()) << "a failed load stays failed";
}

TEST_F(AdsSdkTest, LoadFailuresFromConfigurationScriptAndMissingUnitId) {
  settings.loadDelay = 0.5;
  settings.rewardedUnitId = "";
  configure();
  InterstitialAd first("inter-unit"), second("inter-unit");
  RewardedAd noUnit("");
  // The script's failure is used up by a single load, which is why the second ad, requested at the
  // same moment, still loads.
  ASSERT_TRUE(AdsSdk::AnswerScript("fail_load"));
  first.LoadAd(AdRequest::Builder().Build());  // takes the failure
  second.LoadAd(AdRequest::Builder().Build());
  noUnit.LoadAd(AdRequest::Builder().Build());
  noUnit.LoadAd(AdRequest::Builder().Build());
  run(1);
  EXPECT_FALSE(first.IsLoaded());
  EXPECT_TRUE(second.IsLoaded());
  EXPECT_FALSE(noUnit.IsLoaded());
  // Two loads without a unit id give just one warning, so a game that keeps retrying does not
  // flood the log.
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](auto& w) { return w.find("no ad unit identifier") != std::string::npos; }),
            1);

  // Unlike the scripted failure, this setting stays in force for later loads.
  settings.failLoads = true;
  configure();
  InterstitialAd failing("inter-unit");
  failing.LoadAd(AdRequest::Builder().Build());
  run(3);
  EXPECT_FALSE(failing.IsLoaded());
}

TEST_F(AdsSdkTest, InitialisationReportsAdaptersInOrderOffTheMainThread) {
  // Zeta comes before Alpha so that a sorted list would fail: the order has to be the configured
  // one.
  settings.adapters = {{"Zeta", false}, {"Alpha", true}};
  configure();
  std::vector<std::pair<std::string, AdapterState>> got;
  std::thread::id raisedOn;
  // The callback fills got on another thread and the test reads it without a lock, so it must have
  // finished by the time run() returns.
  MobileAds::Initialize([&](const InitializationStatus& st) {
    raisedOn = std::this_thread::get_id();
    for (auto& [name, s] : st.adapters) got.emplace_back(name, s.InitializationState);
  });
  EXPECT_TRUE(got.empty()) << "initialisation returns at once";
  run(0.1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(std::string("Zeta"), AdapterState::NotReady));
  EXPECT_EQ(got[1], std::make_pair(std::string("Alpha"), AdapterState::Ready));
  EXPECT_NE(raisedOn, std::this_thread::get_id());
}

TEST_F(AdsSdkTest, BannerIsVisibleOnlyLoadedAndShown) {
  BannerView banner("banner-unit", AdSize::Banner(), AdPosition::Bottom);
  banner.LoadAd(AdRequest::Builder().Build());
  // Hidden while the load is still pending; finishing the load must not bring the banner back.
  banner.Hide();
  run(2);
  EXPECT_FALSE(AdsSdk::bannerVisible()) << "loaded but hidden";
  banner.Show();
  EXPECT_TRUE(AdsSdk::bannerVisible());
  banner.Hide();
  EXPECT_FALSE(AdsSdk::bannerVisible());
  banner.Destroy();
  EXPECT_THROW(banner.Show(), std::logic_error);
}

// Only the reward handler stores its thread, so the field keeps its default value when a video is
// closed early.
struct Notes {
  std::vector<std::string> seen;
  std::thread::id thread;
};

// The handlers keep a reference to n, so it must be alive whenever the ad raises an event.
void listen(RewardedAd& ad, Notes& n) {
  ad.OnUserEarnedReward([&n](RewardedAd*, const Reward&) {
    n.seen.push_back("earned");
    n.thread = std::this_thread::get_id();
  });
  ad.OnAdClosed([&n](RewardedAd*, const EventArgs&) { n.seen.push_back("closed"); });
}

TEST_F(AdsSdkTest, ScriptAnswersARewardedVideo) {
  struct Case {
    const char* answer;
    std::vector<std::string> seen;
  };
  for (const Case& c : {Case{"earn", {"earned", "closed"}}, Case{"close", {"closed"}}}) {
    SCOPED_TRACE(c.answer);
    RewardedAd ad("rewarded-unit");
    Notes n;
    listen(ad, n);
    ad.LoadAd(AdRequest::Builder().Build());
    // The clock carries on from one case to the next, so times are given relative to now.
    run(now + 1);
    ad.Show();
    EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
    EXPECT_FALSE(ad.IsLoaded()) << "a video plays once";
    // Far longer than the 5 s countdown of an interactive video, to show that time alone earns and
    // closes nothing here.
    run(now + 30);
    EXPECT_TRUE(n.seen.empty()) << "headless: only the script ends a video";
    EXPECT_TRUE(AdsSdk::AnswerScript(c.answer));
    // Read straight after the answer, so the handlers must have run, in this order, before
    // AnswerScript returns.
    EXPECT_EQ(n.seen, c.seen);
    EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::None);
    if (c.seen.size() == 2) {
      EXPECT_NE(n.thread, std::this_thread::get_id());
    }
  }
  EXPECT_FALSE(AdsSdk::AnswerScript("close")) << "nothing on screen";
  EXPECT_FALSE(AdsSdk::AnswerScript("skip"));
}

TEST_F(AdsSdkTest, WindowVideoEarnsAfterItsCountdownAndClosesFromItsButton) {
  settings.interactive = true;
  configure();
  const int w = 540, h = 960;
  OverlayRect b = OverlayCloseButton(w, h);
  // The overlay measures y from the top and a press from the bottom. In a window 960 high, a
  // button centred 30 below the top is pressed at y = 930.
  float bx = b.x + b.w / 2, by = static_cast<float>(h) - (b.y + b.h / 2);  // screen y is up

  RewardedAd early("rewarded-unit"), full("rewarded-unit");
  Notes ne, nf;
  listen(early, ne);
  listen(full, nf);
  early.LoadAd(AdRequest::Builder().Build());
  full.LoadAd(AdRequest::Builder().Build());
  run(1);
  early.Show();
  full.Show();  // refused: the first is on screen
  // The video was shown at 1 s, so it has played for 3.9 s here.
  run(4.9);
  EXPECT_TRUE(AdsSdk::Press(10, 10, w, h)) << "a press anywhere belongs to the ad";
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Rewarded);
  AdsSdk::Press(bx, by, w, h);
  EXPECT_EQ(ne.seen, std::vector<std::string>{"closed"}) << "closed before 5 s: nothing earned";

  // The refused Show must not use up the ad: it is still loaded and can be shown now.
  ASSERT_TRUE(full.IsLoaded());
  full.Show();
  run(now + 4.9);
  EXPECT_TRUE(nf.seen.empty());
  // The total is now 5.1 s, just past the countdown, where 4.9 s had earned nothing.
  run(now + 0.2);
  EXPECT_EQ(nf.seen, std::vector<std::string>{"earned"});
  // Three more seconds neither repeat the reward nor close the video; it waits for the button.
  run(now + 3);
  AdsSdk::Press(bx, by, w, h);
  EXPECT_EQ(nf.seen, (std::vector<std::string>{"earned", "closed"}));
}

TEST_F(AdsSdkTest, InterstitialOnScreenOutlivesItsHandle) {
  auto ad = std::make_unique<InterstitialAd>("inter-unit");
  ad->LoadAd(AdRequest::Builder().Build());
  run(1);
  ad->Show();
  ad.reset();  // the game drops the handle to request the next one
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::Interstitial);
  EXPECT_FALSE(AdsSdk::AnswerScript("earn")) << "only a rewarded video can be earned";
  EXPECT_TRUE(AdsSdk::AnswerScript("close"));
  EXPECT_EQ(AdsSdk::onScreen(), AdsSdk::OnScreen::None);
  // The complete trace, so an extra or missing step fails too, and the closing is still recorded
  // although the handle is gone.
  EXPECT_EQ(trace, (std::vector<std::string>{"request interstitial", "loaded interstitial", "show interstitial",
                                             "closed interstitial"}));
}

TEST(AdsSettingsTest, ParsesTheAdsSection) {
  AdsSettings s;
  std::string err;
  ASSERT_TRUE(s.Parse(R"({"ads": {"interstitialUnitId": "i", "bannerUnitId": "b", "rewardedUnitId": "r",
                          "loadDelay": 0.25, "failLoads": true, "adapters": [{"name": "N", "ready": false}]},
                          "analytics": {}})",
                      err))
      << err;
  EXPECT_EQ(s.interstitialUnitId, "i");
  EXPECT_EQ(s.bannerUnitId, "b");
  EXPECT_EQ(s.rewardedUnitId, "r");
  EXPECT_DOUBLE_EQ(s.loadDelay, 0.25);
  EXPECT_TRUE(s.failLoads);
  ASSERT_EQ(s.adapters.size(), 1u);
  EXPECT_FALSE(s.adapters[0].second);
  // Success without an ads section lets a settings file leave it out.
  EXPECT_TRUE(AdsSettings{}.Parse("{}", err)) << "no section: the defaults";

  // The cases are a root that is no object, broken JSON, a section of the wrong type, a unit id
  // that is not text, a negative delay, an adapter without its ready flag and an unknown key.
  for (const char* bad : {"[1]", "{", R"({"ads": 3})", R"({"ads": {"bannerUnitId": 7}})",
                          R"({"ads": {"loadDelay": -1}})", R"({"ads": {"adapters": [{"name": "x"}]}})",
                          R"({"ads": {"typo": 1}})"}) {
    SCOPED_TRACE(bad);
    AdsSettings t;
    // A marker set beforehand: if a failed parse had already stored or reset values, it would be
    // gone.
    t.bannerUnitId = "kept";
    err.clear();
    EXPECT_FALSE(t.Parse(bad, err));
    EXPECT_FALSE(err.empty());
    EXPECT_EQ(t.bannerUnitId, "kept") << "a bad file changes nothing";
  }
}

}  // namespace
