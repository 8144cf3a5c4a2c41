#pragma once
#include "engine/engine.hpp"


namespace pf {

class LevelManager;

// Counts the balls arriving in the end cup (the last completes the level); poison or lava
// there fails it.
class LevelCounterChecker : public Component {
 public:
  int counter = 0;
  Link<LevelManager> thisLevelManager;
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
