#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/engine.hpp"
#include "engine/sdk/ads_sdk.hpp"
#include "game/ad_requests.hpp"

namespace pf {

// The single gateway to the advertising SDK: initialises it at start, keeps one banner, one
// interstitial and one rewarded video requested, shows them when asked, and hands an earned
// reward to the game manager's handler for the kind the asking panel recorded.
class TovrinAdsManager : public Component, public AdRequests {
 public:
  static inline constexpr InstanceSlot<TovrinAdsManager> Instance{};  // of the bound engine context
  // Ad unit identifiers: from configuration (AdsSdk::settings()) at creation, never built in.
  std::string admob_InterID;
  std::string admob_BannerID;
  std::string rewardedAdId;
  bool isInternetAvailable = false;
  bool isAdsInitialized = false;
  bool bannerOnce = false;
  std::shared_ptr<ads::BannerView> smallBannerView;
  std::shared_ptr<ads::InterstitialAd> interstitial;
  std::shared_ptr<ads::RewardedAd> rewardedAd;
  int RewardedID = 0;  // 0 none, 1 double coins, 2 skip level, 3 free coins

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // A rewarded video could be shown now: online, initialised and loaded. The offers show
  // themselves as unavailable otherwise.
  bool RewardedVideoReady() const;

  void ShowSmallAdmobBanner() override;
  void HideSmallAdmobBanner();
  void ShowInterstitial() override;
  void ShowRewardedAd();
  bool IsInternetConnection();
  void InitializeAds();
  bool CheckInitialization();
  void GetReward();
  void ShowMediationTestSuite();
  void HandleUserEarnedReward(ads::RewardedAd* sender, const ads::Reward& args);
  void HandleRewardedAdClosed(ads::RewardedAd* sender, const ads::EventArgs& args);
  // A failed rewarded load is requested again after a back-off: 2 s, doubling up to 60 s,
  // back to 2 s once a video has loaded.
  void HandleRewardedAdFailedToLoad(ads::RewardedAd* sender, const ads::EventArgs& args);
  static constexpr double kFirstRetrySeconds = 2, kLongestRetrySeconds = 60;

 private:
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardedAd();
  ads::AdRequest CreateAdRequest();
  void RewardUser();
  void HandleInitializationComplete(const ads::InitializationStatus& status);
  // Runs `fn` on this manager on the main thread; the SDK raises its notifications elsewhere.
  void OnMainThread(std::function<void(TovrinAdsManager&)> fn);
  // A notification handler for the SDK that calls `handler` with the same arguments on the
  // main thread, while this manager lives.
  template <class... Args>
  std::function<void(Args...)> OnMainThreadCall(void (TovrinAdsManager::*handler)(Args...));
  ads::MobileAds::InitCallback initCallback_;
  double rewardedRetryDelay_ = 0;  // the last back-off; 0 while loads succeed
  double rewardedRetryAt_ = -1;    // run time of the pending retry; < 0: none
};

}  // namespace pf
