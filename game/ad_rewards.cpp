/*
 * Turns finished ad videos into changes of the stored coins, the game manager's fields and its
 * widgets. Each GameManager operation builds a temporary AdRewards that holds just a reference, so
 * whatever must outlast the call is kept on the manager or in PlayerPrefs.
 */
#include "game/ad_rewards.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/ad_requests.hpp"
#include "game/coins.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"

namespace pf {

namespace {
// Coins only ever reach these bounds from an edited store; they stop there instead of
// wrapping round (a reward must never turn a large balance negative).
int Saturated(long long v) {
  // Callers must multiply in long long, or the product overflows before it gets here: 3LL *
  // 1,000,000,000 is clamped to 2,147,483,647.
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void AdRewards::ShowInterstitial() { AdRequests::Require().ShowInterstitial(); }

void AdRewards::ShowBanner() { AdRequests::Require().ShowSmallAdmobBanner(); }

void AdRewards::DoubleCoins() {
  // Paid before the next line overwrites the amount. A level worth 50 adds 150 here, and the label
  // then reads "+ 200", the original 50 included.
  PlayerPrefs::AddInts({{keys::Coins, Saturated(3LL * gm_.levelCoinsGained)}});
  gm_.levelCoinsGained = Saturated(gm_.levelCoinsGained * 4LL);
  gm_.levelCompleteCoins->text = "+ " + std::to_string(gm_.levelCoinsGained);
  // A second press would multiply the already raised amount again.
  gm_.DoubleCoinsButton->interactable = false;
}

void AdRewards::SkipLevel() {
  // Set before the delayed call is queued, so the flag is already up when SkipLevel runs.
  gm_._skipEarned = true;
  gm_.Invoke("SkipLevel", 1);
}

void AdRewards::FreeCoins() {
  PlayerPrefs::AddInts({{keys::Coins, 500}});
  Coins(gm_).UpdateLabels();
  gm_.freeCoinsSprite->DOPlayBackwards();
}

void AdRewards::ShowFreeCoins() { gm_.freeCoinsSprite->DOPlayForward(); }
void AdRewards::HideFreeCoins() { gm_.freeCoinsSprite->DOPlayBackwards(); }

// ---- the game manager's operations ----

void GameManager::ShowAds() { AdRewards(*this).ShowInterstitial(); }
void GameManager::ShowBannerAD() { AdRewards(*this).ShowBanner(); }
void GameManager::DoubleCoinsADFinished() { AdRewards(*this).DoubleCoins(); }
void GameManager::SkipLevelAdFinished() { AdRewards(*this).SkipLevel(); }
void GameManager::GetFreeCoinsAdFinished() { AdRewards(*this).FreeCoins(); }
void GameManager::ShowFreeCoins() { AdRewards(*this).ShowFreeCoins(); }
void GameManager::HideFreeCoins() { AdRewards(*this).HideFreeCoins(); }

}  // namespace pf
