#pragma once
#include <vector>

#include "engine/engine.hpp"
#include "pieces/ice_bar_script.hpp"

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
};

// The trigger area around a bomb: which balls are inside, packed from slot 0, and the last
// ice bar that entered.
class BombBalls : public Component {
 public:
  static constexpr int kDefaultSlots = 20;
  std::vector<Link<GameObject>> balls = std::vector<Link<GameObject>>(kDefaultSlots);
  int counter = 0;
  Link<IceBarScript> iceBar;  // not content: set by what enters

  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
};

}  // namespace pf
