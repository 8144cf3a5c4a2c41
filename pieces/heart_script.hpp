#pragma once
#include "engine/engine.hpp"

namespace pf {

// A container that balls fill: each ball is used up in a burst and the bar rises a step.
// The level is shared by every heart of the game.
struct HeartFill {
  float amount = 0;  // full at 100
};
class HeartScript : public Component {
 public:
  static inline constexpr PerGame<&HeartFill::amount> heartFillAmount{};
  Link<GameObject> fillBar;
  Link<GameObject> bloodParticle;
  float fillBarPosition = 0;

  void OnTriggerEnter2D(Collider2D* other) override;
  void Update() override;
  void ResetHeart();
};

}  // namespace pf
