#include "game/level_failure.hpp"

#include "engine/prefs/player_prefs.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "game/level_report.hpp"
#include "game/progress_keys.hpp"

namespace pf {

void LevelFailure::Begin() {
  if (gm_.levelCompletedPanel->activeInHierarchy()) {
    // The completion was already counted: take it back (its coins stay paid).
    gm_.levelCompletedPanel->SetActive(false);
    gm_.LevelFailed();
    PlayerPrefs::AddInts({{keys::LevelCompleted, -1}});
    gm_.topProgressBar->ChangeImages();
    gm_.currentLevelNumber = gm_.currentLevelNumber - 1;
    return;
  }
  if (!gm_._levelFailedOnce) {
    gm_.StartCoroutine("FailedSequence", Run(gm_));
    gm_._levelFailedOnce = true;
  }
  ReportLevel(LevelOutcome::Failed, gm_.currentLevelNumber);
}

Sequence LevelFailure::Run(GameManager& gm) {
  co_await Wait(1.0f);
  gm.levelFailedPanel->SetActive(true);
  gm.gameplayPanel->SetActive(false);
  co_await Wait(1.0f);
  gm.ShowAds();
}

// ---- the game manager's operation ----

void GameManager::LevelFailed() { LevelFailure(*this).Begin(); }

}  // namespace pf
