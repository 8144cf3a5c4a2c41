#pragma once
#include "engine/engine.hpp"

namespace pf {

// Keeps every object listed in an editor; there is no editor here, so it does nothing.
class makeVisible : public Component {
 public:
  void Update() override {}
};

}  // namespace pf
