#pragma once
#include "engine/engine.hpp"

namespace pf {

// The advertising manager: banner, interstitials and rewarded videos.
class TovrinAdsManager : public Component {
 public:
  static inline TovrinAdsManager* Instance = nullptr;
  int RewardedID = 0;  // 0 none, 1 double coins, 2 skip level, 3 free coins

  void Awake() override;
  void OnDestroy() override;
  void ShowInterstitial();
  void ShowSmallAdmobBanner();
};

}  // namespace pf
