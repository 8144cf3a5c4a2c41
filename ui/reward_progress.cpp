/*
 * Animates one step of a progress bar from the stored number of completed levels. OnEnable turns
 * that number into a Standing and draws the state before the step; Update waits out the delay,
 * eases the fill to its new value, then changes the count and plays the sound once.
 */
#include "ui/reward_progress.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/progress_keys.hpp"

namespace pf {

PF_REGISTER_COMPONENT(RewardProgress, [](auto& t) {
  t.field("bar", &RewardProgress::bar);
  t.field("count", &RewardProgress::count);
  t.field("caption", &RewardProgress::caption);
  t.field("balls", &RewardProgress::balls);
  t.field("sound", &RewardProgress::sound);
  t.field("delay", &RewardProgress::delay);
  t.field("seconds", &RewardProgress::seconds);
});

namespace {
constexpr int kStage = 10;   // a reward ball every ten completed levels
constexpr int kRewards = 3;  // at 10, 20 and 30
}  // namespace

RewardProgress::Standing RewardProgress::For(int completed) {
  Standing s;
  if (completed > kStage * kRewards || completed < 1) {
    // Past the last reward (or nothing completed yet): the last ball, won, or the first, empty.
    s.reward = completed < 1 ? 0 : kRewards;
    s.from = s.to = completed < 1 ? 0.0f : 1.0f;
    s.inStage = completed < 1 ? 0 : kStage;
    return s;
  }
  // 10 itself completes the first stage: the bar fills to the end as that ball is won.
  s.reward = (completed - 1) / kStage;
  // For 13 completed levels: reward 1, inStage 3, and the fill goes from 0.2 to 0.3. For 10:
  // reward 0, inStage 10, from 0.9 to 1.0.
  s.inStage = completed - s.reward * kStage;
  s.to = static_cast<float>(s.inStage) / kStage;
  s.from = static_cast<float>(s.inStage - 1) / kStage;
  return s;
}

void RewardProgress::SetFill(float f) {
  if (!bar) return;
  if (auto* img = bar->GetComponent<ui::Image>()) img->fillAmount = std::clamp(f, 0.0f, 1.0f);
}

void RewardProgress::OnEnable() {
  standing_ = For(PlayerPrefs::GetInt(keys::LevelCompleted));
  elapsed_ = 0;
  // Equal ends mean there is no step to play, so Update does nothing until the next enable.
  stepped_ = standing_.from == standing_.to;
  // Reached only from 31 levels on; at exactly 30 the last bar still fills.
  bool allWon = standing_.reward >= kRewards;
  for (size_t i = 0; i < balls.size(); ++i)
    if (balls[i])
      balls[i]->SetActive(static_cast<int>(i) == std::min(standing_.reward, kRewards - 1));
  if (caption)
    if (auto* t = caption->GetComponent<ui::Text>()) t->text = allWon ? "ALL BALLS WON" : "NEW BALL";
  if (count)
    if (auto* t = count->GetComponent<ui::Text>())
      t->text = allWon ? "" : std::to_string(stepped_ ? standing_.inStage : standing_.inStage - 1) + " / " +
                                  std::to_string(kStage);
  SetFill(standing_.from);
}

void RewardProgress::Update() {
  if (stepped_) return;
  elapsed_ += Time::deltaTime;
  // Negative during the delay, hence the clamp to 0; the lower bound on seconds avoids a division
  // by zero.
  float k = std::clamp((elapsed_ - delay) / std::max(seconds, 1e-3f), 0.0f, 1.0f);
  if (k <= 0) return;
  // Fast at first, then slowing: halfway through the time, three quarters of the step is done.
  float eased = 1 - (1 - k) * (1 - k);
  SetFill(standing_.from + (standing_.to - standing_.from) * eased);
  if (k < 1) return;
  stepped_ = true;
  if (count)
    if (auto* t = count->GetComponent<ui::Text>())
      t->text = std::to_string(standing_.inStage) + " / " + std::to_string(kStage);
  if (sound) sound->Play();
}

}  // namespace pf
