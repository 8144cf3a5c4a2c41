/*
 * Marks the request as offer 3, then asks the ads manager for a rewarded video; the id must be set
 * first.
 */
#include "ui/gui_free_coins.hpp"

#include "engine/core/instance.hpp"
#include "services/tovrin_ads_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_FreeCoins, [](auto& t) { t.op("GetFreeCoins", &GUI_FreeCoins::GetFreeCoins); });

void GUI_FreeCoins::GetFreeCoins() {
  TovrinAdsManager& ads = RequireInstance(TovrinAdsManager::Instance, "TovrinAdsManager");
  ads.RewardedID = 3;
  ads.ShowRewardedAd();
}

}  // namespace pf
