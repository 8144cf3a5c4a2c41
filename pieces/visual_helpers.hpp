#pragma once
#include "engine/engine.hpp"

namespace pf {

class LiquidSpawner;

// Stretches its sprite once, at start, to cover the camera's view on both axes.
class SpriteScaler : public Component {
 public:
  void Start() override;
};

// Sweeps a liquid's opacity up and down by 0.01 a frame, keeping its hue.
class AlphaChannelPicker : public Component {
 public:
  Link<LiquidSpawner> WSpawner;
  Color color;
  int wise = 1;
  void Update() override;
};

// Keeps every object listed in an editor; there is no editor here, so it does nothing.
class makeVisible : public Component {
 public:
  void Update() override {}
};

}  // namespace pf
