#include "ui/tap_coin_pop.hpp"

#include <algorithm>
#include <string>

#include "engine/input/input.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(TapCoinPop, [](auto& t) {
  t.field("pop", &TapCoinPop::pop);
  t.field("rise", &TapCoinPop::rise);
  t.field("seconds", &TapCoinPop::seconds);
});

void TapCoinPop::LateUpdate() {
  GameManager* gm = GameManager::Instance;
  if (!gm || !pop) return;
  const int now = gm->levelCoinsGained;
  if (now > seen_) {
    if (!rect_) {
      rect_ = pop->GetComponent<ui::RectTransform>();
      text_ = pop->GetComponentInChildren<ui::Text>();
      icon_ = pop->GetComponentInChildren<ui::Image>();
    }
    // Reference units from the canvas's lower left (the canvas scales them by the smaller ratio).
    const float scale = std::max(std::min(Screen::width / 1080.0f, Screen::height / 1920.0f), 1e-6f);
    Vec2 p = Input::mousePosition();
    from_ = {p.x / scale, p.y / scale};
    // Kept whole on the screen next to a pin head at the edge.
    const float half = rect_ ? rect_->sizeDelta.x / 2 : 0, wide = Screen::width / scale;
    from_.x = std::clamp(from_.x, half, std::max(half, wide - half));
    if (text_) text_->text = "+" + std::to_string(now - seen_);  // once a tap, not a frame
    elapsed_ = 0;
    pop->SetActive(true);
  }
  seen_ = now;  // a new level clears the tally: the next tap counts from there
  if (elapsed_ < 0) return;
  elapsed_ += Time::deltaTime;
  const float k = std::clamp(elapsed_ / std::max(seconds, 1e-3f), 0.0f, 1.0f);
  if (rect_) rect_->anchoredPosition = {from_.x, from_.y + 60 + rise * (1 - (1 - k) * (1 - k))};
  const float alpha = k < 0.5f ? 1.0f : 1 - (k - 0.5f) / 0.5f;
  if (text_) text_->color.a = alpha, text_->outlineColor.a = alpha;
  if (icon_) icon_->color.a = alpha;
  if (k >= 1) {
    elapsed_ = -1;
    pop->SetActive(false);
  }
}

}  // namespace pf
