#include "pieces/menu_flap.hpp"

#include <algorithm>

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
  transform().localRotation = 0;
}

void MenuFlap::Open() {
  if (!gameObject()->activeInHierarchy()) return;  // never closed: the rope's door is in its place
  from_ = angle_;
  target_ = openAngle;
  t_ = 0;
}

void MenuFlap::Update() {
  if (angle_ == target_) return;
  t_ += Time::deltaTime;
  float f = swingSeconds > 0 ? std::min(1.0f, t_ / swingSeconds) : 1.0f;
  // Falls open: slow off the latch, fast at the end.
  angle_ = f >= 1 ? target_ : from_ + (target_ - from_) * f * f;
  transform().localRotation = angle_;
}

}  // namespace pf
