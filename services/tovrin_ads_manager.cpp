/*
 * Runs a cycle over the advertising SDK: request ads ahead, show them on demand, request again.
 * Start initialises when the network is reachable; a show request that comes before initialisation
 * only starts it and shows nothing. The SDK's notifications are posted to the main thread through
 * weak references, so a handler runs there and not on a manager that is gone. A closed video leads
 * straight to a new request, while a failed load sets a retry time that Update watches. RewardedID
 * picks the reward when it is earned and is cleared once it is paid.
 */
#include "services/tovrin_ads_manager.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/instance.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/trace.hpp"
#include "game/game_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(TovrinAdsManager, [](auto& t) {
  // The unit identifiers are not fields of the content: they come from configuration.
  t.field("isInternetAvailable", &TovrinAdsManager::isInternetAvailable);
  t.field("isAdsInitialized", &TovrinAdsManager::isAdsInitialized);
  t.field("bannerOnce", &TovrinAdsManager::bannerOnce);
  t.field("RewardedID", &TovrinAdsManager::RewardedID);
  t.op("ShowSmallAdmobBanner", &TovrinAdsManager::ShowSmallAdmobBanner);
  t.op("HideSmallAdmobBanner", &TovrinAdsManager::HideSmallAdmobBanner);
  t.op("ShowInterstitial", &TovrinAdsManager::ShowInterstitial);
  t.op("ShowRewardedAd", &TovrinAdsManager::ShowRewardedAd);
  t.op("InitializeAds", &TovrinAdsManager::InitializeAds);
  t.op("GetReward", &TovrinAdsManager::GetReward);
  t.op("ShowMediationTestSuite", &TovrinAdsManager::ShowMediationTestSuite);
});

// The game manager's own ad requests reach the advertising manager of the moment.
static const bool kAdRequestsLinked = (AdRequests::Current = [] { return static_cast<AdRequests*>(TovrinAdsManager::Instance); }, true);

void TovrinAdsManager::Awake() {
  if (!ClaimSingleInstance(Instance, this)) return;
  const AdsSettings& s = AdsSdk::settings();
  admob_InterID = s.interstitialUnitId;
  admob_BannerID = s.bannerUnitId;
  rewardedAdId = s.rewardedUnitId;
}

void TovrinAdsManager::Start() {
  // Reset before InitializeAds, because RequestBanner sets it again once a banner view exists.
  bannerOnce = false;
  if (IsInternetConnection()) InitializeAds();
  else isAdsInitialized = false;
}

void TovrinAdsManager::Update() {
  if (Instance != this) return;
  // A loaded video ends the run of failures, so the next failure starts again from the shortest
  // delay.
  if (rewardedRetryDelay_ > 0 && rewardedAd && rewardedAd->IsLoaded()) rewardedRetryDelay_ = 0;
  // Run time, not game time: the pause panel stops the game, not the retries.
  if (rewardedRetryAt_ >= 0 && Time::unscaledTimeD >= rewardedRetryAt_) {
    // Cleared first, so one due time makes one request; a new failure sets a new time.
    rewardedRetryAt_ = -1;
    RequestRewardedAd();
  }
}

bool TovrinAdsManager::RewardedVideoReady() const {
  // Asks the platform directly: IsInternetConnection also stores its answer in a field, which a
  // const method cannot do.
  return Platform::InternetReachable() && isAdsInitialized && rewardedAd && rewardedAd->IsLoaded();
}

void TovrinAdsManager::OnDestroy() {
  if (Instance != this) return;  // a duplicate has no banner
  // Needs bannerOnce and the view as they stand, so it runs before the instance slot is given up.
  HideSmallAdmobBanner();
  Instance = nullptr;
}

bool TovrinAdsManager::IsInternetConnection() {
  isInternetAvailable = Platform::InternetReachable();
  return isInternetAvailable;
}

template <class... Args>
std::function<void(Args...)> TovrinAdsManager::OnMainThreadCall(void (TovrinAdsManager::*handler)(Args...)) {
  // The weak reference is locked twice: here on the notifying thread, and again in OnMainThread
  // when the posted call runs, since the manager may go in between. The inner capture copies the
  // arguments, even those passed by reference, so they outlast the notification. A pointer is
  // copied only as an address.
  return [weak = std::weak_ptr<Component>(sharedSelf()), handler](Args... args) {
    if (auto self = weak.lock())
      static_cast<TovrinAdsManager*>(self.get())->OnMainThread([handler, args...](TovrinAdsManager& m) {
        (m.*handler)(args...);
      });
  };
}

void TovrinAdsManager::InitializeAds() {
  // A throw at any step skips the later requests and leaves isAdsInitialized unset, so the next
  // show request tries again. The flag means that the requests were made, not that the SDK has
  // reported completion.
  try {
    if (!initCallback_) initCallback_ = OnMainThreadCall(&TovrinAdsManager::HandleInitializationComplete);
    ads::MobileAds::Initialize(initCallback_);
    RequestRewardedAd();
    RequestInterstitial();
    RequestBanner();
    isAdsInitialized = true;
  } catch (...) {
  }
}

bool TovrinAdsManager::CheckInitialization() {
  // Answers for the state before the call: the call that initialises still returns false, even
  // when it succeeds.
  if (isAdsInitialized) return true;
  InitializeAds();
  return false;
}

// Only logs the adapters; isAdsInitialized does not depend on it.
void TovrinAdsManager::HandleInitializationComplete(const ads::InitializationStatus& status) {
  for (const auto& [name, adapter] : status.adapters) {
    if (adapter.InitializationState == ads::AdapterState::NotReady)
      Log::Info("Adapter: " + name + " not ready.");
    else if (adapter.InitializationState == ads::AdapterState::Ready)
      Log::Info("Adapter: " + name + " is initialized.");
  }
}

void TovrinAdsManager::RequestBanner() {
  try {
    smallBannerView = std::make_shared<ads::BannerView>(admob_BannerID, ads::AdSize::Banner(), ads::AdPosition::Bottom);
    // Set only once the view is constructed: Show and Hide test this flag before they use the
    // pointer.
    bannerOnce = true;
    smallBannerView->LoadAd(CreateAdRequest());
    // Hidden from the start, so that the banner appears only when ShowSmallAdmobBanner asks for
    // it.
    smallBannerView->Hide();
  } catch (...) {
  }
}

void TovrinAdsManager::RequestInterstitial() {
  try {
    interstitial = std::make_shared<ads::InterstitialAd>(admob_InterID);
    interstitial->LoadAd(CreateAdRequest());
  } catch (...) {
  }
}

void TovrinAdsManager::RequestRewardedAd() {
  // Replacing the object is what lets HandleRewardedAdFailedToLoad recognise a late notification
  // from an earlier video. The handlers are attached before LoadAd so that no early result is
  // missed.
  rewardedAd = std::make_shared<ads::RewardedAd>(rewardedAdId);
  rewardedAd->OnUserEarnedReward(OnMainThreadCall(&TovrinAdsManager::HandleUserEarnedReward));
  rewardedAd->OnAdClosed(OnMainThreadCall(&TovrinAdsManager::HandleRewardedAdClosed));
  rewardedAd->OnAdFailedToLoad(OnMainThreadCall(&TovrinAdsManager::HandleRewardedAdFailedToLoad));
  rewardedRetryAt_ = -1;  // this request is the retry, or makes one needless
  rewardedAd->LoadAd(ads::AdRequest::Builder().Build());
}

ads::AdRequest TovrinAdsManager::CreateAdRequest() { return ads::AdRequest::Builder().Build(); }

void TovrinAdsManager::OnMainThread(std::function<void(TovrinAdsManager&)> fn) {
  std::weak_ptr<Component> weak = sharedSelf();
  scene()->mainThread().Post([weak, fn = std::move(fn)] {
    if (auto self = weak.lock()) fn(*static_cast<TovrinAdsManager*>(self.get()));
  });
}

void TovrinAdsManager::ShowSmallAdmobBanner() {
  Trace::Record("ads", {{"action", "ShowSmallAdmobBanner"}});
  if (!IsInternetConnection()) return;
  if (!isAdsInitialized) {
    InitializeAds();
    return;
  }
  if (!bannerOnce) return;
  try {
    smallBannerView->Show();
  } catch (...) {
  }
}

void TovrinAdsManager::HideSmallAdmobBanner() {
  if (!bannerOnce) return;
  try {
    smallBannerView->Hide();
  } catch (...) {
  }
}

void TovrinAdsManager::ShowInterstitial() {
  Trace::Record("ads", {{"action", "ShowInterstitial"}});
  if (!IsInternetConnection()) return;
  if (!isAdsInitialized) {
    InitializeAds();
    return;
  }
  try {
    if (interstitial && interstitial->IsLoaded()) {
      interstitial->Show();
      // The next one is requested at once, to be ready for a later call.
      RequestInterstitial();
    }
  } catch (...) {
  }
}

void TovrinAdsManager::ShowRewardedAd() {
  Trace::Record("ads", {{"action", "ShowRewardedAd"}, {"RewardedID", RewardedID}});
  if (!IsInternetConnection()) return;
  if (!isAdsInitialized) {
    InitializeAds();
    return;
  }
  if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

void TovrinAdsManager::GetReward() { RewardUser(); }

void TovrinAdsManager::ShowMediationTestSuite() { ads::MobileAds::OpenMediationTestSuite(); }

void TovrinAdsManager::HandleUserEarnedReward(ads::RewardedAd*, const ads::Reward&) { RewardUser(); }

void TovrinAdsManager::HandleRewardedAdClosed(ads::RewardedAd*, const ads::EventArgs&) { RequestRewardedAd(); }

void TovrinAdsManager::HandleRewardedAdFailedToLoad(ads::RewardedAd* sender, const ads::EventArgs&) {
  // A video already replaced (closed, or retried meanwhile) is no longer ours to retry.
  if (!rewardedAd || sender != rewardedAd.get()) return;
  // Failures in a row wait 2, 4, 8, 16, 32 and then 60 seconds, as doubling 32 gives 64, which is
  // cut to 60. A first failure at run time 10 is retried at 12.
  rewardedRetryDelay_ =
      rewardedRetryDelay_ <= 0 ? kFirstRetrySeconds : std::min(rewardedRetryDelay_ * 2, kLongestRetrySeconds);
  rewardedRetryAt_ = Time::unscaledTimeD + rewardedRetryDelay_;
  Trace::Record("ads", {{"action", "RetryRewardedAd"}, {"delay", rewardedRetryDelay_}});
}

void TovrinAdsManager::RewardUser() {
  Log::Info(std::to_string(RewardedID));
  // The kind is read when the reward arrives, not when the video was shown. An unknown kind
  // returns without being cleared.
  switch (RewardedID) {
    case 1: RequireInstance(GameManager::Instance, "GameManager").DoubleCoinsADFinished(); break;
    case 2: RequireInstance(GameManager::Instance, "GameManager").SkipLevelAdFinished(); break;
    case 3: RequireInstance(GameManager::Instance, "GameManager").GetFreeCoinsAdFinished(); break;
    default: return;
  }
  // Cleared after paying, so a second reward without a new kind gives nothing.
  RewardedID = 0;
}

}  // namespace pf
