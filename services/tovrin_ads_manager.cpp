#include "services/tovrin_ads_manager.hpp"

#include "engine/platform/trace.hpp"

namespace pf {

PF_REGISTER_COMPONENT(TovrinAdsManager, [](auto& t) {
  t.field("RewardedID", &TovrinAdsManager::RewardedID);
  t.op("ShowInterstitial", &TovrinAdsManager::ShowInterstitial);
  t.op("ShowSmallAdmobBanner", &TovrinAdsManager::ShowSmallAdmobBanner);
});

void TovrinAdsManager::Awake() {
  if (Instance && Instance != this) {
    scene()->Destroy(gameObject());
    return;
  }
  Instance = this;
  gameObject()->surviveSceneLoad = true;
}

void TovrinAdsManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void TovrinAdsManager::ShowInterstitial() { Trace::Record("ads", {{"action", "ShowInterstitial"}}); }
void TovrinAdsManager::ShowSmallAdmobBanner() { Trace::Record("ads", {{"action", "ShowSmallAdmobBanner"}}); }

}  // namespace pf
