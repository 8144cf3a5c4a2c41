// Level outcome: the completion and failure sequences.
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "game/progress_keys.hpp"
#include "game/level_report.hpp"
#include "pieces/level_manager.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

void GameManager::LevelComplete() {
  if (levelFailedPanel->activeInHierarchy()) return;
  StartCoroutine("CompleteSequence", CompleteSequence());
  ReportLevel(LevelOutcome::Completed, currentLevelNumber);
}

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
  StoreCompletion();
  topProgressBar->ChangeImages();
  currentLevelNumber = currentLevelNumber + 1;
  gameplayPanel->SetActive(false);
  levelCompletedPanel->SetActive(true);
  co_await Wait(1.5f);

  ShowAds();
}

void GameManager::StoreCompletion() {
  if (!_completionEarned) return;
  _completionEarned = false;
  // The pay and the count in one transaction: a crash between them would pay again on replay.
  PlayerPrefs::AddInts({{keys::Coins, levelCoinsGained}, {keys::LevelCompleted, 1}});
}

void GameManager::OnApplicationQuit() {
  // Quitting between an outcome being shown and stored keeps what it had earned.
  StoreCompletion();
  if (_skipEarned) {
    _skipEarned = false;
    PlayerPrefs::AddInts({{keys::LevelCompleted, 1}});
  }
}

void GameManager::LevelFailed() {
  if (levelCompletedPanel->activeInHierarchy()) {
    // The completion was already counted: take it back (its coins stay paid).
    levelCompletedPanel->SetActive(false);
    LevelFailed();
    PlayerPrefs::AddInts({{keys::LevelCompleted, -1}});
    topProgressBar->ChangeImages();
    currentLevelNumber = currentLevelNumber - 1;
    return;
  }
  if (!_levelFailedOnce) {
    StartCoroutine("FailedSequence", FailedSequence());
    _levelFailedOnce = true;
  }
  ReportLevel(LevelOutcome::Failed, currentLevelNumber);
}

Sequence GameManager::FailedSequence() {
  co_await Wait(1.0f);
  levelFailedPanel->SetActive(true);
  gameplayPanel->SetActive(false);
  co_await Wait(1.0f);
  ShowAds();
}

}  // namespace pf
