// Ads the game manager asks for, and the handlers of the rewards the player watched a video for.
#include <algorithm>
#include <limits>
#include <string>

#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/ad_requests.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"

namespace pf {

namespace {
// Coins only ever reach these bounds from an edited store; they stop there instead of
// wrapping round (a reward must never turn a large balance negative).
int Saturated(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void GameManager::ShowAds() { AdRequests::Require().ShowInterstitial(); }

void GameManager::ShowBannerAD() {
  AdRequests::Require().ShowSmallAdmobBanner();
}

void GameManager::DoubleCoinsADFinished() {
  PlayerPrefs::AddInts({{keys::Coins, Saturated(3LL * levelCoinsGained)}});
  levelCoinsGained = Saturated(levelCoinsGained * 4LL);
  levelCompleteCoins->text = "+ " + std::to_string(levelCoinsGained);
  DoubleCoinsButton->interactable = false;
}

void GameManager::SkipLevelAdFinished() {
  _skipEarned = true;
  Invoke("SkipLevel", 1);
}

void GameManager::GetFreeCoinsAdFinished() {
  PlayerPrefs::AddInts({{keys::Coins, 500}});
  UpdateCoins();
  freeCoinsSprite->DOPlayBackwards();
}

void GameManager::ShowFreeCoins() { freeCoinsSprite->DOPlayForward(); }
void GameManager::HideFreeCoins() { freeCoinsSprite->DOPlayBackwards(); }

}  // namespace pf
