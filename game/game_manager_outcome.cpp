// Level outcome: the completion and failure sequences, ads requests and reward handlers.
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/platform/analytics.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/ad_requests.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "game/progress_keys.hpp"
#include "pieces/level_manager.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

namespace {
// Coins only ever reach these bounds from an edited store; they stop there instead of
// wrapping round (a reward must never turn a large balance negative).
int Saturated(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void GameManager::LevelComplete() {
  if (levelFailedPanel->activeInHierarchy()) return;
  StartCoroutine("CompleteSequence", CompleteSequence());
  Analytics::CustomEvent("level_complete_1.1.1", {{"level_index", currentLevelNumber}});
}

Sequence GameManager::CompleteSequence() {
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
  PlayerPrefs::SetInt(keys::Coins, Saturated(1LL * PlayerPrefs::GetInt(keys::Coins) + levelCoinsGained));
  PlayerPrefs::SetInt(keys::LevelCompleted, PlayerPrefs::GetInt(keys::LevelCompleted) + 1);
  topProgressBar->ChangeImages();
  currentLevelNumber = currentLevelNumber + 1;
  gameplayPanel->SetActive(false);
  levelCompletedPanel->SetActive(true);
  co_await Wait(1.5f);

  ShowAds();
}

void GameManager::LevelFailed() {
  if (levelCompletedPanel->activeInHierarchy()) {
    // The completion was already counted: take it back (its coins stay paid).
    levelCompletedPanel->SetActive(false);
    LevelFailed();
    PlayerPrefs::SetInt(keys::LevelCompleted, PlayerPrefs::GetInt(keys::LevelCompleted) - 1);
    topProgressBar->ChangeImages();
    currentLevelNumber = currentLevelNumber - 1;
    return;
  }
  if (!_levelFailedOnce) {
    StartCoroutine("FailedSequence", FailedSequence());
    _levelFailedOnce = true;
  }
  Analytics::CustomEvent("level_failed_1.1.1", {{"level_index", currentLevelNumber}});
}

Sequence GameManager::FailedSequence() {
  co_await Wait(1.0f);
  levelFailedPanel->SetActive(true);
  gameplayPanel->SetActive(false);
  co_await Wait(1.0f);
  ShowAds();
}

void GameManager::ShowAds() { AdRequests::Require().ShowInterstitial(); }

void GameManager::ShowBannerAD() {
  AdRequests::Require().ShowSmallAdmobBanner();
}

void GameManager::DoubleCoinsADFinished() {
  PlayerPrefs::SetInt(keys::Coins, Saturated(PlayerPrefs::GetInt(keys::Coins) + 3LL * levelCoinsGained));
  levelCoinsGained = Saturated(levelCoinsGained * 4LL);
  levelCompleteCoins->text = "+ " + std::to_string(levelCoinsGained);
  DoubleCoinsButton->interactable = false;
}

void GameManager::SkipLevelAdFinished() { Invoke("SkipLevel", 1); }

void GameManager::GetFreeCoinsAdFinished() {
  PlayerPrefs::SetInt(keys::Coins, Saturated(PlayerPrefs::GetInt(keys::Coins) + 500LL));
  UpdateCoins();
  freeCoinsSprite->DOPlayBackwards();
}

void GameManager::ShowFreeCoins() { freeCoinsSprite->DOPlayForward(); }
void GameManager::HideFreeCoins() { freeCoinsSprite->DOPlayBackwards(); }

}  // namespace pf
