#pragma once
// A ball is heard when it strikes something: louder the harder it hits, and never so often
// that a heap of twenty balls roars.
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

class BallContactSound : public Component {
 public:
  Link<AudioSource> source;
  float minSpeed = 1.5f;      // world units per second of closing speed to be heard at all
  float fullSpeed = 12.0f;    // at this speed and above, full volume
  float volume = 0.55f;       // the loudest contact
  float ballInterval = 0.09f; // seconds between two clicks of one ball

  void OnCollisionEnter2D(const Collision2D& c) override;

  // All balls together: at most kPerWindow clicks in any kWindow seconds of real time.
  static constexpr int kPerWindow = 4;
  static constexpr float kWindow = 0.1f;
  static void ResetLimiter();

 private:
  double lastClick_ = -1;
};

}  // namespace pf
