/*
 * Plays the level-failed panel's sound and staged entrance, and handles its restart, home and skip
 * buttons. All three buttons clear the game manager's _levelFailedOnce after making their request.
 */
#include "ui/gui_failed.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"
#include "engine/tween/tween.hpp"
#include "game/game_manager.hpp"
#include "services/tovrin_ads_manager.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_Failed, [](auto& t) {
  t.field("panelAnimation", &GUI_Failed::panelAnimation);
  t.field("knightAnimation", &GUI_Failed::knightAnimation);
  t.field("buttonAnimation", &GUI_Failed::buttonAnimation);
  t.op("Restart", &GUI_Failed::Restart);
  t.op("HomeButton", &GUI_Failed::HomeButton);
  t.op("SkipLevel", &GUI_Failed::SkipLevel);
});

void GUI_Failed::OnEnable() {
  RequireInstance(AudioManager::Instance, "AudioManager").levelFailedPanel->Play();
  StartCoroutine(ShowAnimations());
}

// Rewinds all three tweens so that the next showing can play them forward again. None of the links
// is checked, so the content has to set them all.
void GUI_Failed::OnDisable() {
  panelAnimation->DOPlayBackwards();
  knightAnimation->DOPlayBackwards();
  buttonAnimation->DOPlayBackwards();
}

// The waits add up: the panel moves at 0.1 s, the knight at 0.85 s and the buttons at 2.35 s.
Sequence GUI_Failed::ShowAnimations() {
  co_await Wait(0.1f);
  panelAnimation->DOPlayForward();
  co_await Wait(0.75f);
  knightAnimation->DOPlayForward();
  co_await Wait(1.5f);
  buttonAnimation->DOPlayForward();
}

void GUI_Failed::Restart() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  gm.RestartLevel();
  // Cleared last, so RestartLevel still runs with the old value.
  gm._levelFailedOnce = false;
}

void GUI_Failed::HomeButton() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  gm.GoToHome();
  gm._levelFailedOnce = false;
}

void GUI_Failed::SkipLevel() {
  TovrinAdsManager& ads = RequireInstance(TovrinAdsManager::Instance, "TovrinAdsManager");
  // The id marks this request as the level skip and has to be in place before the ad is asked for.
  ads.RewardedID = 2;
  ads.ShowRewardedAd();
  RequireInstance(GameManager::Instance, "GameManager")._levelFailedOnce = false;
}

}  // namespace pf
