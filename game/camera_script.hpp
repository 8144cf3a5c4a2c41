#pragma once
#include "engine/engine.hpp"

namespace pf {

// Slides the main camera down from board to board; it stands at x 0, z -10.
class CameraScript : public Component {
 public:
  float moveSpeed = 20;
  float targetPositionY = 0;
  bool moving = false;

  // Starts a slide by `position` relative to the current target; dropped while sliding.
  void MoveCamera(float position);
  void LateUpdate() override;
};

}  // namespace pf
