#include "game/level_completion.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "game/level_report.hpp"
#include "game/progress_keys.hpp"
#include "pieces/level_manager.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

void LevelCompletion::Begin() {
  if (gm_.levelFailedPanel->activeInHierarchy()) return;
  gm_.StartCoroutine("CompleteSequence", Run(gm_));
  ReportLevel(LevelOutcome::Completed, gm_.currentLevelNumber);
}

Sequence LevelCompletion::Run(GameManager& gm) {
  gm._completionEarned = true;  // from here on, quitting still stores it
  RequireInstance(AudioManager::Instance, "AudioManager").levelCompletePreSound->Play();
  co_await Wait(0.5f);

  RequireInstance(AudioManager::Instance, "AudioManager").levelCompleteConfetti->Play();
  gm.topProgressBar->IncreaseProgress();
  LoggedAndRaised("GameManager completion effect", [&] {
    auto* lm = gm._currentLevel->GetComponent<LevelManager>();
    if (!lm) throw MissingLinkError("GameManager._currentLevel has no LevelManager");
    lm->ShowCompletionEffect();
  });
  co_await Wait(1.5f);

  gm.levelCompleteCheck = true;
  gm.levelCompleteCoins->text = "+ " + std::to_string(gm.levelCoinsGained);
  LevelCompletion(gm).Store();
  gm.topProgressBar->ChangeImages();
  gm.currentLevelNumber = gm.currentLevelNumber + 1;
  gm.gameplayPanel->SetActive(false);
  gm.levelCompletedPanel->SetActive(true);
  co_await Wait(1.5f);

  gm.ShowAds();
}

void LevelCompletion::Store() {
  if (!gm_._completionEarned) return;
  gm_._completionEarned = false;
  // The pay and the count in one transaction: a crash between them would pay again on replay.
  PlayerPrefs::AddInts({{keys::Coins, gm_.levelCoinsGained}, {keys::LevelCompleted, 1}});
}

// ---- the game manager's operations ----

void GameManager::LevelComplete() { LevelCompletion(*this).Begin(); }

void GameManager::OnApplicationQuit() {
  // Quitting between an outcome being shown and stored keeps what it had earned.
  LevelCompletion(*this).Store();
  if (_skipEarned) {
    _skipEarned = false;
    PlayerPrefs::AddInts({{keys::LevelCompleted, 1}});
  }
}

}  // namespace pf
