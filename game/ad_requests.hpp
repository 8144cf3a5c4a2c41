#pragma once

namespace pf {

// The two ads the game manager asks for itself. The advertising manager, a service above the
// game, implements it; the game names no service.
class AdRequests {
 public:
  // Where the implementer is found, set once by the service; Require() names the advertising
  // manager in its error when there is none.
  static inline AdRequests* (*Current)() = nullptr;
  static AdRequests& Require();

  virtual void ShowInterstitial() = 0;
  virtual void ShowSmallAdmobBanner() = 0;

 protected:
  ~AdRequests() = default;
};

}  // namespace pf
