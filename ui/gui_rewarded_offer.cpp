/*
 * Keeps a button's availability in step with the ads manager, from the moment it shows and then
 * every frame.
 */
#include "ui/gui_rewarded_offer.hpp"

#include "engine/ui/ui.hpp"
#include "services/tovrin_ads_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_RewardedOffer, [](auto&) {});

void GUI_RewardedOffer::OnEnable() { Refresh(); }
void GUI_RewardedOffer::Update() { Refresh(); }

void GUI_RewardedOffer::Refresh() {
  auto* button = GetComponent<ui::Button>();
  if (!button) throw MissingLinkError("GUI_RewardedOffer on '" + gameObject()->path() + "' needs a Button");
  TovrinAdsManager* ads = TovrinAdsManager::Instance;
  // Without an ads manager the offer counts as unavailable, not as an error.
  button->available = ads && ads->RewardedVideoReady();
}

}  // namespace pf
