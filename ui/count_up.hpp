#pragma once
#include <string>

#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// A number label that counts up to the value it was given, when it shows.
class CountUp : public Component {
 public:
  Link<AudioSource> tick;  // played every few steps
  float delay = 0.9f;
  float seconds = 0.9f;

  void OnEnable() override;
  void Update() override;

 private:
  std::string prefix_, written_;
  long long target_ = 0;
  float elapsed_ = 0;
  long long shown_ = -1;
  bool running_ = false;
};

}  // namespace pf
