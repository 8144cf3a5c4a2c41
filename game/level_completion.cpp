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
  gm_.StartCoroutine("CompleteSequence", gm_.CompleteSequence());
  ReportLevel(LevelOutcome::Completed, gm_.currentLevelNumber);
}

// A member of the manager, not of the view: the sequence outlives the view, and clang 14
// cannot assemble a coroutine that is no member function under sanitizer coverage.
Sequence GameManager::CompleteSequence() {
  _completionEarned = true;  // from here on, quitting still stores it
  RequireInstance(AudioManager::Instance, "AudioManager").levelCompletePreSound->Play();
  co_await Wait(0.5f);

  RequireInstance(AudioManager::Instance, "AudioManager").levelCompleteConfetti->Play();
  topProgressBar->IncreaseProgress();
  LoggedAndRaised("GameManager completion effect", [&] {
    auto* lm = _currentLevel->GetComponent<LevelManager>();
    if (!lm) throw MissingLinkError("GameManager._currentLevel has no LevelManager");
    lm->ShowCompletionEffect();
  });
  co_await Wait(1.5f);

  levelCompleteCheck = true;
  levelCompleteCoins->text = "+ " + std::to_string(levelCoinsGained);
  LevelCompletion(*this).Store();
  topProgressBar->ChangeImages();
  currentLevelNumber = currentLevelNumber + 1;
  gameplayPanel->SetActive(false);
  levelCompletedPanel->SetActive(true);
  co_await Wait(1.5f);

  ShowAds();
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
