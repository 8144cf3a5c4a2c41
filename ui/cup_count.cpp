#include "ui/cup_count.hpp"

#include <algorithm>
#include <string>

#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "pieces/board_events.hpp"
#include "pieces/level_counter_checker.hpp"

namespace pf {

PF_REGISTER_COMPONENT(CupCount, [](auto& t) {
  t.field("label", &CupCount::label);
  t.field("offset", &CupCount::offset);
  t.field("popScale", &CupCount::popScale);
  t.field("popSeconds", &CupCount::popSeconds);
  t.field("fullPopScale", &CupCount::fullPopScale);
  t.field("fullColor", &CupCount::fullColor);
});

void CupCount::Awake() { BoardEvents::ListenBallInCup(*this, *this); }
void CupCount::OnDestroy() { BoardEvents::StopListeningBallInCup(*this, *this); }

void CupCount::OnBallInCup(const LevelCounterChecker& cup) { cup_.Heard(cup); }

void CupCount::LateUpdate() {
  if (!label) return;
  GameManager* gm = GameManager::Instance;
  GameObject* board = gm ? gm->_currentLevel.get() : nullptr;
  // Only while the board is played: not on the menu (the board below it waits there, unplayed)
  // nor under a result panel, where it would stand out of the dimmed board.
  bool playing = gm && gm->gameplayPanel && gm->gameplayPanel->activeSelf();
  // The camera is looked for (a walk over the scene's components) only while the count shows.
  Camera* cam = board && !board->isDestroyed() && playing ? Camera::main() : nullptr;
  if (!cam) {
    if (label->activeSelf()) label->SetActive(false);
    return;
  }
  if (cup_.Follow(board)) {
    GameObject* body = board->Find("CupBody");
    body_.set(body ? body : cup_.cup() ? cup_.cup()->gameObject() : nullptr);
    shown_ = -1;
  }
  if (!body_) {
    if (label->activeSelf()) label->SetActive(false);
    return;
  }
  if (!label->activeSelf()) label->SetActive(true);
  if (!rect_) {
    rect_ = label->GetComponent<ui::RectTransform>();
    text_ = label->GetComponentInChildren<ui::Text>();
    if (text_) color_ = text_->color;
  }
  const int total = std::max(gm->gameBalls, 1);
  const int count = std::min(cup_.count(), total);
  if (count != shown_ || total != total_) {
    // Written only when it changes: no text is built in a steady frame.
    if (text_) {
      text_->text = std::to_string(count) + "/" + std::to_string(total);
      text_->color = count >= total ? fullColor : color_;
    }
    if (shown_ >= 0 && count > shown_) {
      sincePop_ = 0;
      fullPop_ = count >= total;
    }
    shown_ = count;
    total_ = total;
  }
  if (!rect_) return;
  // Riding the cup on the screen, in reference units from the canvas's lower left.
  const float scale = std::max(std::min(Screen::width / 1080.0f, Screen::height / 1920.0f), 1e-6f);
  Vec3 at = body_->transform.position();
  Vec3 p = cam->WorldToScreenPoint({at.x + offset.x, at.y + offset.y, at.z});
  rect_->anchoredPosition = {p.x / scale, p.y / scale};
  sincePop_ += Time::unscaledDeltaTime;
  // The last ball's pop, larger, lasts twice as long.
  const float seconds = std::max(fullPop_ ? 2 * popSeconds : popSeconds, 1e-3f);
  const float peak = fullPop_ ? fullPopScale : popScale;
  float k = std::clamp(sincePop_ / seconds, 0.0f, 1.0f);
  float s = 1 + (peak - 1) * (1 - k) * (1 - k);
  label->transform.localScale = {s, s, 1};
}

}  // namespace pf
