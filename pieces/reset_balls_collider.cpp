/*
 * Moves a ball that enters the trigger to restartPoint by writing only its position; objects
 * without the Balls tag are ignored.
 */
#include "pieces/reset_balls_collider.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(ResetBallsCollider, [](auto& t) { t.field("restartPoint", &ResetBallsCollider::restartPoint); });

void ResetBallsCollider::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(tags::Balls)) return;
  other->gameObject()->transform.setPosition(restartPoint->transform.position());
}

}  // namespace pf
