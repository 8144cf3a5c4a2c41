#pragma once

namespace pf {

class GameManager;

// The ads the game manager asks for, and what the player gets for a watched video: doubled
// level coins, a skipped level, free coins. A view on the game manager, whose fields the
// content binds.
class AdRewards {
 public:
  explicit AdRewards(GameManager& gm) : gm_(gm) {}
  void ShowInterstitial();
  void ShowBanner();
  void DoubleCoins();
  void SkipLevel();
  void FreeCoins();
  void ShowFreeCoins();
  void HideFreeCoins();

 private:
  GameManager& gm_;
};

}  // namespace pf
