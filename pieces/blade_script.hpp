#pragma once
#include "engine/engine.hpp"

namespace pf {

// Spins 5 degrees counter-clockwise every frame, whatever the frame time or time scale.
class BladeScript : public Component {
 public:
  void Update() override;
};

}  // namespace pf
