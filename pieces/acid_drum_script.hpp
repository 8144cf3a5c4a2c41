#pragma once
#include "engine/engine.hpp"

namespace pf {

// A trigger area that swallows poison; a ball falling in dies by its own rule.
class AcidDrumScript : public Component {
 public:
  void OnTriggerEnter2D(Collider2D* other) override;
};

}  // namespace pf
