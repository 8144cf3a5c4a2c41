#pragma once
// Every button of the interface clicks.
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

class UiClickSound : public Component {
 public:
  Link<AudioSource> source;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace pf
