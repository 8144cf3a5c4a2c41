#pragma once
// A turning piece is heard as it turns: a click for every `step` degrees, like a ratchet.
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// On a rotating pipe or chute: watches its own rotation and plays `source` each time it has
// turned another `step` degrees either way. It only listens; the turning is the player's.
class TurnClick : public Component {
 public:
  Link<AudioSource> source;
  float step = 15.0f;  // degrees between two clicks

  void Start() override;
  void LateUpdate() override;

 private:
  float last_ = 0;  // the rotation at the last click
};

}  // namespace pf
