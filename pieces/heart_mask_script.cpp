/*
 * Sets a ball's sprite to show only inside masks when it enters the trigger. No exit handler
 * undoes this, and a ball without a SpriteRenderer raises an error.
 */
#include "pieces/heart_mask_script.hpp"

#include <stdexcept>

#include "engine/physics/physics.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(HeartMaskScript, [](auto&) {});

void HeartMaskScript::OnTriggerEnter2D(Collider2D* other) {
  GameObject* ball = other->gameObject();
  if (!ball->CompareTag(tags::Balls)) return;
  auto* sr = ball->GetComponent<SpriteRenderer>();
  if (!sr) throw std::runtime_error("ball '" + ball->path() + "' has no SpriteRenderer");
  sr->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
}

}  // namespace pf
