#pragma once
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// On every ball: by the tag of what it touches the ball dies (leaving an effect, failing the
// level, playing a cue; a table in the source) or only clicks. Keeps no state, so one ball
// serves every board.
class BallsScript : public Component {
 public:
  Link<GameObject> smokeExplosion;    // poison, acid drum
  Link<GameObject> burstingExplosion; // spikes, blade
  Link<GameObject> lavaExplosion;     // lava
  Link<AudioSource> thisBallCollisionSound;

  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  void Die(const Link<GameObject>& effect, int cue);
};

}  // namespace pf
