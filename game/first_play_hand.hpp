#pragma once
// On a new player's first board, a pulsing hand over the pin that starts the solution.
#include <string>

#include "engine/engine.hpp"

namespace pf {

class PinScript;

// Shows `hand` (a world sprite) over the pin named `pin` on level `level` until that pin is
// tapped; then stores keys::TutorialDone and never shows it again. A tap on another pin keeps it.
// `ripple` (a world sprite, optional) rings out from the pin's head each time the finger dips.
class FirstPlayHand : public Component {
 public:
  Link<GameObject> hand;
  Link<GameObject> ripple;
  int level = 1;
  std::string pin = "Pin1";
  float above = 1.7f;  // world units between the pin's head and the hand's centre

  void Update() override;
  bool Shown() const;

 private:
  PinScript* Target(GameObject& board);
  void Show(bool on);

  const GameObject* board_ = nullptr;
  Link<PinScript> target_;
  float phase_ = 0;
};

}  // namespace pf
