#pragma once
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// Holding the pointer on a rope link parts it from the body above.
class RopeCutters : public Component {
 public:
  Link<AudioSource> snapSound;  // heard as a link parts (optional)
  void Update() override;
};

}  // namespace pf
