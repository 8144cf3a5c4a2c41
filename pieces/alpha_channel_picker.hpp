#pragma once
#include "engine/engine.hpp"

namespace pf {

class LiquidSpawner;

// Sweeps a liquid's opacity up and down by 0.01 a frame, keeping its hue.
class AlphaChannelPicker : public Component {
 public:
  Link<LiquidSpawner> WSpawner;
  Color color;
  int wise = 1;
  void Update() override;
};

}  // namespace pf
