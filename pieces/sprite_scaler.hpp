#pragma once
#include "engine/engine.hpp"

namespace pf {

// Stretches its sprite once, at start, to cover the camera's view on both axes.
class SpriteScaler : public Component {
 public:
  void Start() override;
};

}  // namespace pf
