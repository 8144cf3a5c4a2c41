#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class RenderBackend;

// Our own stand-in for a mobile advertising SDK. Its handles and calls behave like a real
// SDK's: create, load, show, hide and destroy return at once; loading completes later
// (after `loadDelay` seconds of run time, when the device is online); notifications are
// raised on the SDK's own worker thread, so whoever listens must hand them to the main
// thread. Nothing is shown on a real network: a banner and full-window test ads are drawn
// as overlays when there is a window, and a headless script answers full-window ads.
namespace ads {

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
  AdapterState InitializationState = AdapterState::NotReady;
  std::string Description;
};

// Adapter name to status, in the order the SDK reports them.
struct InitializationStatus {
  std::vector<std::pair<std::string, AdapterStatus>> adapters;
};

// The SDK's standard banner, in density-independent units.
struct AdSize {
  int width = 320, height = 50;
  static AdSize Banner() { return {320, 50}; }
};
enum class AdPosition { Top, Bottom };

// Built with no options: no keywords, targeting, extras or test devices.
class AdRequest {
 public:
  class Builder {
   public:
    AdRequest Build() const { return AdRequest(); }
  };

 private:
  AdRequest() = default;
};

// The reward item an earned-reward notification carries.
struct Reward {
  std::string Type = "reward";
  double Amount = 1;
};
struct EventArgs {};

struct AdState;  // shared between a handle and the SDK

class MobileAds {
 public:
  using InitCallback = std::function<void(const InitializationStatus&)>;
  // Returns at once; `onComplete` is raised on the SDK's thread once the adapters report.
  static void Initialize(InitCallback onComplete);
  // Opens the mediation test screen (an overlay listing the adapters).
  static void OpenMediationTestSuite();
};

class BannerView {
 public:
  BannerView(const std::string& adUnitId, AdSize size, AdPosition position);
  ~BannerView();
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;
  void LoadAd(const AdRequest& request);
  void Show();  // visible once loaded while shown
  void Hide();
  void Destroy();  // further calls throw

 private:
  std::shared_ptr<AdState> s_;
};

class InterstitialAd {
 public:
  explicit InterstitialAd(const std::string& adUnitId);
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  void Show();  // nothing when not loaded or another ad is on screen

 private:
  std::shared_ptr<AdState> s_;
};

class RewardedAd {
 public:
  using EarnedHandler = std::function<void(RewardedAd* sender, const Reward& args)>;
  using ClosedHandler = std::function<void(RewardedAd* sender, const EventArgs& args)>;
  using FailedHandler = std::function<void(RewardedAd* sender, const EventArgs& args)>;
  explicit RewardedAd(const std::string& adUnitId);
  ~RewardedAd();
  RewardedAd(const RewardedAd&) = delete;
  RewardedAd& operator=(const RewardedAd&) = delete;
  // Raised on the SDK's thread: earned once the video has played far enough, closed when
  // the shown video is dismissed.
  void OnUserEarnedReward(EarnedHandler handler);
  void OnAdClosed(ClosedHandler handler);
  // Raised on the SDK's thread when a load of this video fails (offline, or no fill).
  void OnAdFailedToLoad(FailedHandler handler);
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  void Show();

 private:
  std::shared_ptr<AdState> s_;
};

}  // namespace ads

// Settings of the SDK stand-in: the content's services.json (the shipped defaults), then the
// data directory's, then the command line. The ad unit identifiers have no built-in values.
struct AdsSettings {
  std::string interstitialUnitId, bannerUnitId, rewardedUnitId;
  double loadDelay = 1.0;  // seconds of run time until a load completes
  bool failLoads = false;  // every load fails
  double rewardSeconds = 5.0;  // a rewarded video earns after this much watching (window)
  std::vector<std::pair<std::string, bool>> adapters = {
      {"TovrinDirect", true}, {"TovrinMediation", true}, {"TovrinVideo", false}};
  // A window: full-window ads count down and close from their button. Headless runs leave
  // them on screen until the script answers.
  bool interactive = false;

  // Reads the "ads" object of a JSON settings text; on a fault returns false with a message
  // and leaves the settings as they were.
  bool Parse(const std::string& jsonText, std::string& error);
};

// The SDK as a whole: configuration, the frame clock, script answers and drawing.
struct AdsSdk {
  // Drops every ad, handler and pending notification and applies `settings`.
  static void Configure(const AdsSettings& settings);
  static const AdsSettings& settings();
  static void Reset() { Configure(AdsSettings{}); }

  // Completes due loads, counts down the video on screen and raises notifications (on the
  // SDK's thread, waiting until it is done). `now` is run time, `online` the reachability.
  static void Tick(double now, bool online);
  // A headless script's answer to the ad on screen: "earn" plays a rewarded video to the
  // end and closes it, "close" closes what is on screen unwatched, "fail_load" makes the
  // next load fail. False (with a warning) when there is nothing to answer.
  static bool AnswerScript(const std::string& action);
  // A window press at screen coordinates (origin bottom left) while a full-window ad is
  // up; true when the press belongs to the ad (it always does while one is up).
  static bool Press(float x, float y, int screenW, int screenH);

  // What is up, for drawing, tests and state dumps.
  enum class OnScreen { None, Interstitial, Rewarded, MediationSuite };
  static OnScreen onScreen();
  static bool bannerVisible();
  static double watchedSeconds();  // of the rewarded video on screen
  static void Draw(RenderBackend& backend);
};

// Runs the SDK's clock at the start of every frame and takes window presses that land on a
// full-window ad, so the game behind it never sees them. Add it after the input system.
class AdsSdkSystem : public EngineSystem {
 public:
  AdsSdkSystem();
  ~AdsSdkSystem() override;
  void BeginFrame() override;

 private:
  int layer_ = 0;
};

}  // namespace pf
