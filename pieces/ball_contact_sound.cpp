#include "pieces/ball_contact_sound.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/physics.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BallContactSound, [](auto& t) {
  t.field("source", &BallContactSound::source);
  t.field("minSpeed", &BallContactSound::minSpeed);
  t.field("fullSpeed", &BallContactSound::fullSpeed);
  t.field("volume", &BallContactSound::volume);
  t.field("ballInterval", &BallContactSound::ballInterval);
});

namespace {
// When the last few clicks of the game were heard, oldest first; a ring of kPerWindow run
// times.
struct Clicks {
  std::array<double, BallContactSound::kPerWindow> recent{};
  size_t next = 0;
  bool primed = false;
};
Clicks& clicks() { return EngineContext::Current().own<Clicks>(); }
}  // namespace

void BallContactSound::ResetLimiter() {
  auto& c = clicks();
  c.recent.fill(-1e9);
  c.next = 0;
  c.primed = true;
}

void BallContactSound::OnCollisionEnter2D(const Collision2D& c) {
  if (!source) return;
  if (!clicks().primed) ResetLimiter();
  Vec2 v = c.relativeVelocity;
  float speed = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(speed >= minSpeed)) return;
  double now = Time::unscaledTimeD;
  if (lastClick_ >= 0 && now - lastClick_ < ballInterval && now >= lastClick_) return;
  // The oldest of the last kPerWindow clicks must be out of the window.
  Clicks& heard = clicks();
  auto& recent = heard.recent;
  auto& next = heard.next;
  if (now - recent[next] < kWindow && now >= recent[next]) return;
  recent[next] = now;
  next = (next + 1) % recent.size();
  lastClick_ = now;
  float k = std::clamp((speed - minSpeed) / std::max(fullSpeed - minSpeed, 1e-3f), 0.0f, 1.0f);
  source->volume = volume * (0.15f + 0.85f * k);
  // A little pitch from the speed too: a hard knock sounds brighter.
  source->pitch = 0.9f + 0.25f * k;
  source->Play();
}

}  // namespace pf
