#pragma once
#include "engine/engine.hpp"

namespace pf {

class BombBalls;
class BoxCollider2D;

// A loose bomb: a ball or an ice bar hitting it lights it; 2 s later it bursts every ball
// in its blast area (failing the level) and shatters the ice bar recorded there.
class BombScript : public Component {
 public:
  static constexpr float kFuseSeconds = 2;  // from the first contact to the blast
  Link<GameObject> bombExplosion;
  Link<GameObject> bombSprite;
  Link<BombBalls> thisBombBalls;
  Link<GameObject> ballsExplosionPartile;

  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnApplicationPause(bool paused) override;
  Sequence Explode();

 private:
  // A bomb lights once: later contacts (a ball landing on it, a bounce on the ice) neither
  // restart its fuse nor set off a second blast.
  bool lit_ = false;
};

}  // namespace pf
