/*
 * Scales a row of pictures down onto their places in turn, each on its own start time from one
 * shared clock. OnEnable remembers the full sizes, hides everything and resets the clock; Update
 * advances it, drives the glow and then the pictures.
 */
#include "ui/stamp_in.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"

namespace pf {

PF_REGISTER_COMPONENT(StampIn, [](auto& t) {
  t.field("targets", &StampIn::targets);
  t.field("sound", &StampIn::sound);
  t.field("firstDelay", &StampIn::firstDelay);
  t.field("interval", &StampIn::interval);
  t.field("stampSeconds", &StampIn::stampSeconds);
  t.field("fromScale", &StampIn::fromScale);
  t.field("glow", &StampIn::glow);
  t.field("glowSeconds", &StampIn::glowSeconds);
  t.field("glowSpin", &StampIn::glowSpin);
  t.field("waitFor", &StampIn::waitFor);
});

void StampIn::OnEnable() {
  // Sizes are taken once, before the pictures are shrunk to zero. Taking them again on a later
  // enable could record a size from the middle of a stamp.
  if (scales_.size() != targets.size()) {
    scales_.clear();
    for (auto& t : targets) scales_.push_back(t ? t->transform.localScale : Vec3{1, 1, 1});
  }
  elapsed_ = 0;
  landed_ = 0;
  started_ = !waitFor;
  for (auto& t : targets)
    if (t) t->transform.localScale = {0, 0, 1};
  if (glow) glow->transform.localScale = {0, 0, 1};
}

void StampIn::UpdateGlow() {
  if (!glow) return;
  // Starts as the first picture lands: 0.5 + 0.18 = 0.68 seconds with the defaults.
  float k = (elapsed_ - firstDelay - stampSeconds) / std::max(glowSeconds, 1e-3f);
  k = std::clamp(k, 0.0f, 1.0f);
  float s = 1 - (1 - k) * (1 - k);  // eases out
  glow->transform.localScale = {s, s, 1};
  glowAngle_ = std::fmod(glowAngle_ + glowSpin * Time::deltaTime, 360.0f);
  glow->transform.localRotation = glowAngle_;
}

void StampIn::Update() {
  if (!started_) {
    if (!waitFor || waitFor->transform.localScale.x <= 0) return;
    started_ = true;
  }
  elapsed_ += Time::deltaTime;
  UpdateGlow();
  // Once the last picture has landed the scales are left alone; the glow was updated above, so it
  // keeps turning.
  if (landed_ >= static_cast<int>(targets.size())) return;
  for (size_t i = 0; i < targets.size(); ++i) {
    GameObject* t = targets[i].get();
    if (!t) continue;
    // With the defaults the third picture starts at 0.5 + 2 * 0.3 = 1.1 seconds.
    float start = firstDelay + interval * static_cast<float>(i);
    float k = (elapsed_ - start) / std::max(stampSeconds, 1e-3f);
    if (k < 0) continue;
    k = std::min(k, 1.0f);
    // Down from large, a touch past its size, and back: a stamp.
    float s = k < 1 ? fromScale + (0.92f - fromScale) * k * k : 1.0f;
    Vec3 base = scales_[i];
    t->transform.localScale = {base.x * s, base.y * s, base.z};
    // landed_ is one past the last landed index, so each picture sounds only once although k stays
    // at 1 on later frames.
    if (k >= 1 && static_cast<int>(i) >= landed_) {
      landed_ = static_cast<int>(i) + 1;
      if (sound) sound->Play();
    }
  }
}

}  // namespace pf
