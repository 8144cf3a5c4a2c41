/*
 * Swings a hinged door open over a set time, in frames of the game's clock. Close and Open set the
 * start, target and elapsed time; swing, called from both FixedUpdate and Update, then spends the
 * clock's pending frames.
 */
#include "pieces/menu_flap.hpp"

#include <algorithm>

#include "engine/core/time.hpp"

namespace pf {

PF_REGISTER_COMPONENT(MenuFlap, [](auto& t) {
  t.field("openAngle", &MenuFlap::openAngle);
  t.field("swingSeconds", &MenuFlap::swingSeconds);
  t.op("Close", &MenuFlap::Close);
  t.op("Open", &MenuFlap::Open);
});

void MenuFlap::Close() {
  gameObject()->SetActive(true);
  angle_ = target_ = from_ = 0;
  t_ = swingSeconds;
  clock_.Restart();
  transform().localRotation = 0;
}

void MenuFlap::Open() {
  if (!gameObject()->activeInHierarchy()) return;  // never closed: the rope's door is in its place
  from_ = angle_;
  target_ = openAngle;
  t_ = 0;
  clock_.Restart();
}

// At half of the default 0.35 s, f is 0.5 and the door has turned a quarter of the way, -23.75 of
// -95 degrees. Returning target_ itself at the end lets swing's exact comparison stop.
float MenuFlap::angleAt(float t) const {
  float f = swingSeconds > 0 ? std::min(1.0f, t / swingSeconds) : 1.0f;
  // Falls open: slow off the latch, fast at the end.
  return f >= 1 ? target_ : from_ + (target_ - from_) * f * f;
}

void MenuFlap::swing(bool show) {
  if (angle_ == target_) return;
  const float step = static_cast<float>(Time::kGameFrame);
  for (int64_t f = clock_.Take(); f > 0 && angle_ != target_; --f) {
    t_ += step;
    angle_ = angleAt(t_);
  }
  float shown = angle_;
  const float part = clock_.shownPart();
  // Only the drawn angle runs ahead; angle_ and t_ stay on whole frames.
  if (show && part > 0 && angle_ != target_) shown = angleAt(t_ + step * part);
  transform().localRotation = shown;
}

void MenuFlap::FixedUpdate() { swing(false); }

void MenuFlap::Update() { swing(true); }

}  // namespace pf
