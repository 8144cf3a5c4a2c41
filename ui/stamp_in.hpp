#pragma once
// Pictures stamped on one by one when their panel shows (the result stars): each drops in from
// large to its size with a sound.
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class AudioSource;

class StampIn : public Component {
 public:
  std::vector<Link<GameObject>> targets;
  Link<AudioSource> sound;     // played as each lands
  float firstDelay = 0.5f;     // seconds after the panel shows (game time)
  float interval = 0.3f;
  float stampSeconds = 0.18f;
  float fromScale = 2.2f;
  // Optional: a glow behind the pictures (the complete panel's rays), hidden until the first
  // lands, then grown in over `glowSeconds` and turned at `glowSpin` degrees a second.
  Link<GameObject> glow;
  float glowSeconds = 0.35f;
  float glowSpin = 24.0f;
  // Optional: the clock starts only once this object is shown (its scale above 0), for pictures
  // on a card that pops in later than their panel shows (a reward card).
  Link<GameObject> waitFor;

  void OnEnable() override;
  void Update() override;

 private:
  float elapsed_ = 0;
  int landed_ = 0;
  std::vector<Vec3> scales_;
  float glowAngle_ = 0;
  bool started_ = false;
  void UpdateGlow();
};

}  // namespace pf
