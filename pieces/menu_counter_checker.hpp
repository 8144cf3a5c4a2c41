#pragma once
#include "engine/engine.hpp"

namespace pf {

// Slides the camera from the menu to the first board once the menu balls have passed, once
// per run of the program.
class MenuCounterChecker : public Component {
 public:
  int balls = 0;
  int counter = 0;
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
