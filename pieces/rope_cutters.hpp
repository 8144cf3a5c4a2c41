#pragma once
#include "engine/engine.hpp"

namespace pf {

// Holding the pointer on a rope link parts it from the body above.
class RopeCutters : public Component {
 public:
  void Update() override;
};

}  // namespace pf
