/*
 * Plays a short press and glow on a pin when its startMovement turns true, and finds the pin head
 * nearest to a point. Start stores the resting sizes, and Update runs elapsed_ up from 0 and
 * scales from those stored values, so repeated frames do not compound.
 */
#include "pieces/pin_touch_look.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/sprite_renderer.hpp"
#include "pieces/pin_script.hpp"

namespace pf {

PF_REGISTER_COMPONENT(PinTouchLook, [](auto& t) {
  t.field("pin", &PinTouchLook::pin);
  t.field("head", &PinTouchLook::head);
  t.field("glow", &PinTouchLook::glow);
  t.field("pressSeconds", &PinTouchLook::pressSeconds);
  t.field("pressDepth", &PinTouchLook::pressDepth);
  t.field("glowSeconds", &PinTouchLook::glowSeconds);
  t.field("glowGrowth", &PinTouchLook::glowGrowth);
  t.field("tapRadius", &PinTouchLook::tapRadius);
});

PinTouchLook* PinTouchLook::Nearest(Vec2 world) {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  PinTouchLook* best = nullptr;
  float bestDistance = 0;
  for (PinTouchLook* look : scene->FindObjectsOfType<PinTouchLook>()) {
    if (!look->isActiveAndEnabled() || !look->pin || !look->head) continue;
    Vec3 h = look->head->transform().position();
    float dx = h.x - world.x, dy = h.y - world.y, d = dx * dx + dy * dy;
    // Squared distances avoid a root: with the default radius of 1.2, a head 1 unit away gives 1
    // against 1.44 and counts.
    if (d > look->tapRadius * look->tapRadius) continue;
    if (!best || d < bestDistance) best = look, bestDistance = d;
  }
  return best;
}

void PinTouchLook::Start() {
  if (head) headSize_ = head->drawSize();
  if (glow) {
    glowScale_ = glow->transform().localScale;
    glow->setEnabled(false);
  }
  // A pin already moving at the start is taken as seen, so it does not flash.
  wasMoving_ = pin && pin->startMovement;
}

void PinTouchLook::Update() {
  if (!pin) return;
  bool moving = pin->startMovement;
  // Only the change from still to moving starts the animation; a flag that stays true does not
  // restart it.
  if (moving && !wasMoving_) elapsed_ = 0;
  wasMoving_ = moving;
  if (elapsed_ < 0) return;
  // Real time: the answer to a tap shows even while the game is paused.
  elapsed_ += Time::unscaledDeltaTime;
  if (head) {
    float k = std::clamp(elapsed_ / std::max(pressSeconds, 1e-3f), 0.0f, 1.0f);
    // With the default depth of 0.22 the head shrinks to 0.78 of its size at k = 0.5 and is back
    // to full size at k = 1.
    float dip = 1 - pressDepth * std::sin(k * 3.14159265f);  // down, then back up
    head->size = {headSize_.x * dip, headSize_.y * dip};
  }
  if (glow) {
    float k = std::clamp(elapsed_ / std::max(glowSeconds, 1e-3f), 0.0f, 1.0f);
    glow->setEnabled(k < 1);
    float grow = 1 + glowGrowth * k;
    glow->transform().localScale = {glowScale_.x * grow, glowScale_.y * grow, glowScale_.z};
    glow->color.a = 1 - k * k;
  }
  // With durations of at least a millisecond, both k values have reached 1 in this same frame, so
  // the head is back at full size and the glow is off before the timer rests.
  if (elapsed_ >= std::max(pressSeconds, glowSeconds)) elapsed_ = -1;
}

}  // namespace pf
