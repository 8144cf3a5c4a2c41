/*
 * Declares a component for a wall of ice tiles, holding links to an explosion effect and a
 * collider, with handlers for collisions and pauses.
 */
#pragma once
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class BoxCollider2D;

// A breakable wall of ice tiles.
class IceBarScript : public Component {
 public:
  std::vector<Link<GameObject>> tiles;
  Link<GameObject> bombExplosionParticles;
  Link<BoxCollider2D> thisCollider;

  void OnCollisionEnter2D(const Collision2D& collision) override;
  void OnApplicationPause(bool paused) override;
  Sequence ExplodeByBomb();
  void ExplodeInRange();
};

}  // namespace pf
