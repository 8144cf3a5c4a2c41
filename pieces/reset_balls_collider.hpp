#pragma once
#include "engine/engine.hpp"

namespace pf {

// Puts a ball that reaches it back at a restart point, keeping its velocity.
class ResetBallsCollider : public Component {
 public:
  Link<GameObject> restartPoint;
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
