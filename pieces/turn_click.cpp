/*
 * Measures rotation from the last click, not the last frame, so slow turning adds up until it
 * reaches step.
 */
#include "pieces/turn_click.hpp"

#include <cmath>

#include "engine/audio/audio_source.hpp"

namespace pf {

PF_REGISTER_COMPONENT(TurnClick, [](auto& t) {
  t.field("source", &TurnClick::source);
  t.field("step", &TurnClick::step);
});

void TurnClick::Start() { last_ = transform().localRotation; }

void TurnClick::LateUpdate() {
  float now = transform().localRotation;
  if (step <= 0 || std::fabs(now - last_) < step) return;
  // A 40 degree jump with step 15 clicks once; the excess is dropped.
  last_ = now;
  if (source) source->Play();
}

}  // namespace pf
