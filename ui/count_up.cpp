/*
 * Counts a text label up from zero to the number already written in it. OnEnable splits the text
 * into a prefix and a target, then Update rewrites the label as time passes until the target
 * stands.
 */
#include "ui/count_up.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/ui.hpp"

namespace pf {

PF_REGISTER_COMPONENT(CountUp, [](auto& t) {
  t.field("tick", &CountUp::tick);
  t.field("delay", &CountUp::delay);
  t.field("seconds", &CountUp::seconds);
});

void CountUp::OnEnable() {
  auto* label = GetComponent<ui::Text>();
  running_ = false;
  if (!label) return;
  const std::string& s = label->text;
  size_t digits = s.find_first_of("0123456789");
  if (digits == std::string::npos) return;
  prefix_ = s.substr(0, digits);
  target_ = 0;
  // Reading stops at the first non-digit, so "+1,250" counts to 1; the cap keeps a long run of
  // digits from overflowing.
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
  // Eases out: halfway through, k = 0.5 turns a target of 200 into 150.
  long long value = static_cast<long long>(std::llround(static_cast<double>(target_) * (1 - (1 - k) * (1 - k))));
  if (value != shown_) {
    // Ticks when the value enters a new eighth of the target, and at the end: for 80, going from 9
    // to 10 ticks.
    if (tick && (value == target_ || value / std::max<long long>(1, target_ / 8) != shown_ / std::max<long long>(1, target_ / 8)))
      tick->Play();
    shown_ = value;
    label->text = written_ = prefix_ + std::to_string(value);
  }
  if (k >= 1) running_ = false;
}

}  // namespace pf
