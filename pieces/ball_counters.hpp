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

// Counts the balls arriving in the end cup (the last completes the level); poison or lava
// there fails it.
class LevelCounterChecker : public Component {
 public:
  int counter = 0;
  Link<LevelManager> thisLevelManager;
  void OnTriggerEnter2D(Collider2D* other) override;
};

// Slides the camera from the menu to the first board once the menu balls have passed, once
// per run of the program.
class MenuCounterChecker : public Component {
 public:
  int balls = 0;
  int counter = 0;
  void OnTriggerEnter2D(Collider2D* other) override;
};

// Puts a ball that reaches it back at a restart point, keeping its velocity.
class ResetBallsCollider : public Component {
 public:
  Link<GameObject> restartPoint;
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
