/*
 * Plays the level-complete panel's staged entrance, unlocks the reward balls and handles the
 * panel's buttons. Showing the panel starts set 0, which checks the saved count of completed
 * levels and may start one reward set beside itself. The buttons settle the saved count and
 * levelCompleteCheck, then hand over to the game manager, the ads manager or the shop.
 */
#include "ui/gui_complete.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "game/progress_keys.hpp"
#include "services/tovrin_ads_manager.hpp"
#include "sound/audio_manager.hpp"
#include "ui/gui_shop.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_Complete, [](auto& t) {
  t.field("panelAnimation", &GUI_Complete::panelAnimation);
  t.field("knightAnimation", &GUI_Complete::knightAnimation);
  t.field("buttonAnimation", &GUI_Complete::buttonAnimation);
  t.field("shopScript", &GUI_Complete::shopScript);
  t.op("CheckUnlocks", &GUI_Complete::CheckUnlocks);
  t.op("Restart", &GUI_Complete::Restart);
  t.op("HomeButton", &GUI_Complete::HomeButton);
  t.op("DoubleCoins", &GUI_Complete::DoubleCoins);
  t.op("NextLevelButton", &GUI_Complete::NextLevelButton);
  t.op("ClaimBall", &GUI_Complete::ClaimBall);
});

namespace {
// An element the content must provide: a clear error instead of reading past the array.
TweenAnimation& At(std::vector<Link<TweenAnimation>>& v, int i, const char* field) {
  return *ElementAt(v, i, "GUI_Complete", field);
}
}  // namespace

void GUI_Complete::OnEnable() {
  RequireInstance(AudioManager::Instance, "AudioManager").levelCompletePanel->Play();
  StartCoroutine(ShowAnimations(0));
}

// Rewinds every set, shown or not. The size of panelAnimation drives the loop, so the other two
// arrays need at least as many elements.
void GUI_Complete::OnDisable() {
  for (size_t i = 0; i < panelAnimation.size(); ++i) {
    int n = static_cast<int>(i);
    At(panelAnimation, n, "panelAnimation").DOPlayBackwards();
    At(knightAnimation, n, "knightAnimation").DOPlayBackwards();
    At(buttonAnimation, n, "buttonAnimation").DOPlayBackwards();
  }
}

// Must run as a coroutine: the buttons follow about 2.35 s after the start. Only set 0 checks for
// unlocks, so a reward set does not start another one.
Sequence GUI_Complete::ShowAnimations(int number) {
  co_await Wait(0.1f);
  At(panelAnimation, number, "panelAnimation").DOPlayForward();
  co_await Wait(0.75f);
  At(knightAnimation, number, "knightAnimation").DOPlayForward();
  co_await Wait(1.5f);
  if (number == 0) CheckUnlocks();
  At(buttonAnimation, number, "buttonAnimation").DOPlayForward();
}

// Matches exact counts only: 10 starts set 1 and stores its unlock, while 11 does nothing. The
// reward set's own waits begin here, as set 0's buttons come in.
void GUI_Complete::CheckUnlocks() {
  switch (PlayerPrefs::GetInt(keys::LevelCompleted)) {
    case 10:
      StartCoroutine(ShowAnimations(1));
      PlayerPrefs::SetInt(keys::UnlockLevel10Ball, 1);
      break;
    case 20:
      StartCoroutine(ShowAnimations(2));
      PlayerPrefs::SetInt(keys::UnlockLevel20Ball, 1);
      break;
    case 30:
      StartCoroutine(ShowAnimations(3));
      PlayerPrefs::SetInt(keys::UnlockLevel30Ball, 1);
      break;
    default:
      break;
  }
}

void GUI_Complete::Restart() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  // The completion sequence had already advanced the number.
  gm.currentLevelNumber = gm.currentLevelNumber - 1;
  gm.RestartLevel();
  // The flag says that this completion can still be taken back; clearing it keeps a second call
  // from subtracting from the saved count again.
  if (gm.levelCompleteCheck) {
    gm.levelCompleteCheck = false;
    PlayerPrefs::AddInts({{keys::LevelCompleted, -1}});
    // The bar read the raised count at the result step; it shows the count it now is.
    gm.topProgressBar->ChangeImages();
  }
}

void GUI_Complete::HomeButton() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  // Clearing the flag lets the completion stand: a later Restart will not subtract it.
  gm.levelCompleteCheck = false;
  gm.GoToHome();
}

void GUI_Complete::DoubleCoins() {
  TovrinAdsManager& ads = RequireInstance(TovrinAdsManager::Instance, "TovrinAdsManager");
  // Set before the request, because the rewarded offers share this field: 1 here, 2 for skipping a
  // level, 3 for free coins.
  ads.RewardedID = 1;
  ads.ShowRewardedAd();
}

void GUI_Complete::NextLevelButton() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  // At or past the number of levels: a count raised past it by an older version or an edited
  // store starts the next pass too.
  if (PlayerPrefs::GetInt(keys::LevelCompleted) >= gm.numberOfLevels) {
    // The wrap comes before gm.NextLevelButton, so that call starts from level 1. With 50 levels,
    // a count of 50 becomes 0.
    PlayerPrefs::SetInt(keys::LevelCompleted, 0);
    gm.currentLevelNumber = 1;
  }
  gm.levelCompleteCheck = false;
  gm.NextLevelButton();
}

// Goes home first, then activates the shop before choosing its category. HomeButton also clears
// levelCompleteCheck, so the completion stays counted.
void GUI_Complete::ClaimBall() {
  HomeButton();
  shopScript->gameObject()->SetActive(true);
  shopScript->SelectSpecialCategory();
}

}  // namespace pf
