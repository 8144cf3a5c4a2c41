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
    gm_.StartCoroutine("FailedSequence", gm_.FailedSequence());
    gm_._levelFailedOnce = true;
  }
  ReportLevel(LevelOutcome::Failed, gm_.currentLevelNumber);
}

// A member of the manager, not of the view: the sequence outlives the view, and clang 14
// cannot assemble a coroutine that is no member function under sanitizer coverage.
Sequence GameManager::FailedSequence() {
  co_await Wait(1.0f);
  levelFailedPanel->SetActive(true);
  gameplayPanel->SetActive(false);
  co_await Wait(1.0f);
  ShowAds();
}

// ---- the game manager's operation ----

void GameManager::LevelFailed() { LevelFailure(*this).Begin(); }

}  // namespace pf
