#pragma once
#include "engine/engine.hpp"

namespace pf {

// Balls entering it are drawn only inside sprite masks from then on.
class HeartMaskScript : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
