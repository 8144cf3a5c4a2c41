#include "ui/stamp_in.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/ui.hpp"

namespace pf {

PF_REGISTER_COMPONENT(StampIn, [](auto& t) {
  t.field("targets", &StampIn::targets);
  t.field("sound", &StampIn::sound);
  t.field("firstDelay", &StampIn::firstDelay);
  t.field("interval", &StampIn::interval);
  t.field("stampSeconds", &StampIn::stampSeconds);
  t.field("fromScale", &StampIn::fromScale);
});

PF_REGISTER_COMPONENT(CountUp, [](auto& t) {
  t.field("tick", &CountUp::tick);
  t.field("delay", &CountUp::delay);
  t.field("seconds", &CountUp::seconds);
});

void StampIn::OnEnable() {
  if (scales_.size() != targets.size()) {
    scales_.clear();
    for (auto& t : targets) scales_.push_back(t ? t->transform.localScale : Vec3{1, 1, 1});
  }
  elapsed_ = 0;
  landed_ = 0;
  for (auto& t : targets)
    if (t) t->transform.localScale = {0, 0, 1};
}

void StampIn::Update() {
  if (landed_ >= static_cast<int>(targets.size())) return;
  elapsed_ += Time::deltaTime;
  for (size_t i = 0; i < targets.size(); ++i) {
    GameObject* t = targets[i].get();
    if (!t) continue;
    float start = firstDelay + interval * static_cast<float>(i);
    float k = (elapsed_ - start) / std::max(stampSeconds, 1e-3f);
    if (k < 0) continue;
    k = std::min(k, 1.0f);
    // Down from large, a touch past its size, and back: a stamp.
    float s = k < 1 ? fromScale + (0.92f - fromScale) * k * k : 1.0f;
    Vec3 base = scales_[i];
    t->transform.localScale = {base.x * s, base.y * s, base.z};
    if (k >= 1 && static_cast<int>(i) >= landed_) {
      landed_ = static_cast<int>(i) + 1;
      if (sound) sound->Play();
    }
  }
}

void CountUp::OnEnable() {
  auto* label = GetComponent<ui::Text>();
  running_ = false;
  if (!label) return;
  const std::string& s = label->text;
  size_t digits = s.find_first_of("0123456789");
  if (digits == std::string::npos) return;
  prefix_ = s.substr(0, digits);
  target_ = 0;
  for (size_t i = digits; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    target_ = std::min<long long>(target_ * 10 + (s[i] - '0'), 1000000000000LL);
  elapsed_ = 0;
  shown_ = -1;
  running_ = target_ > 0;
  if (running_) label->text = written_ = prefix_ + "0";
}

void CountUp::Update() {
  if (!running_) return;
  auto* label = GetComponent<ui::Text>();
  // Someone else wrote the label meanwhile (a reward came in): theirs stands.
  if (!label || label->text != written_) {
    running_ = false;
    return;
  }
  elapsed_ += Time::deltaTime;
  float k = std::clamp((elapsed_ - delay) / std::max(seconds, 1e-3f), 0.0f, 1.0f);
  long long value = static_cast<long long>(std::llround(static_cast<double>(target_) * (1 - (1 - k) * (1 - k))));
  if (value != shown_) {
    if (tick && (value == target_ || value / std::max<long long>(1, target_ / 8) != shown_ / std::max<long long>(1, target_ / 8)))
      tick->Play();
    shown_ = value;
    label->text = written_ = prefix_ + std::to_string(value);
  }
  if (k >= 1) running_ = false;
}

}  // namespace pf
