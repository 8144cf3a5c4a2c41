#pragma once
#include "engine/engine.hpp"

namespace pf {

// On a button that offers a rewarded video (more coins, a skip, free coins): while no video
// is ready to be shown, the button is shown and handled as unavailable, not left as a button
// that does nothing. Its `interactable` stays with whoever owns it.
class GUI_RewardedOffer : public Component {
 public:
  void OnEnable() override;
  void Update() override;

 private:
  void Refresh();
};

}  // namespace pf
