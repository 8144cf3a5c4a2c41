#pragma once
#include "engine/engine.hpp"

namespace pf {

class Rigidbody2D;

// The weight at a rope's lower end.
class Weights : public Component {
 public:
  float distanceFromChainEnd = 0.6f;
  void ConnectRopeEnd(Rigidbody2D* endRB);
};

}  // namespace pf
