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

  // A ball that has left the board in play sideways or through its bottom, moving on away
  // from it, can never come back (nothing but other lost balls is out there, and the next
  // board comes only after a win or with the set put back): it is out of play and switched
  // off, as a dead ball is, without failing the level. The player never saw it again, and a
  // falling ball is no longer simulated for nothing.
  void Update() override;
  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnTriggerEnter2D(Collider2D* other) override;

 private:
  void Die(const Link<GameObject>& effect, int cue);
};

}  // namespace pf
