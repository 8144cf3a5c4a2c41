#pragma once
#include "engine/engine.hpp"

namespace pf {

class LevelManager;

// Counts the balls entering a board's start pipe; the last one tints the start heads and
// closes the menu pipes.
class LevelStartCounter : public Component {
 public:
  int counter = 0;
  Link<LevelManager> thisLevelManager;
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
