/*
 * Keeps the gameplay bar clear of the start pipe in two stages. Relayout converts the pipe head's
 * world position into the panel's own units and passes that span to PlanTopBar, which works on
 * plain numbers and returns three centres. Relayout then writes those centres to the bar's items,
 * changing only their x.
 */
#include "game/top_bar_layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(TopBarLayout, [](auto& t) {
  t.field("pause", &TopBarLayout::pause);
  t.field("coins", &TopBarLayout::coins);
  t.field("levelBlock", &TopBarLayout::levelBlock);
  t.field("widths", &TopBarLayout::widths);
  t.field("margin", &TopBarLayout::margin);
  t.field("gap", &TopBarLayout::gap);
  t.field("clearance", &TopBarLayout::clearance);
});

TopBarPlan PlanTopBar(float width, float pipeLeft, float pipeRight, const std::array<float, 3>& w, float margin,
                      float gap) {
  const float mid = width / 2;
  // Packs items [from, to) into [lo, hi]: the pause button hugs lo, the coin pill hi, and the
  // level block sits between them as near the middle as they let it.
  auto pack = [&](int from, int to, float lo, float hi, std::array<float, 3>& x) {
    // The gap is counted between neighbours only: the level block and coin pill at the default
    // sizes need 250 + 16 + 210 = 476 units.
    float need = 0;
    for (int i = from; i < to; ++i) need += w[i] + (i > from ? gap : 0);
    if (need > hi - lo + 1e-3f) return false;
    if (from == 0) x[0] = lo + w[0] / 2;
    if (to == 3) x[2] = hi - w[2] / 2;
    if (from <= 1 && 1 < to) {
      float least = (from == 0 ? lo + w[0] + gap : lo) + w[1] / 2;
      float most = (to == 3 ? hi - w[2] - gap : hi) - w[1] / 2;
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires.
      x[1] = std::clamp(mid, least, std::max(least, most));
    }
    return true;
  };
  TopBarPlan plan;
  // The plain layout stands unless a split below succeeds, so it is also the answer when none
  // fits.
  plan.x = {margin + w[0] / 2, mid, width - margin - w[2] / 2};
  plan.x[1] = std::clamp(mid, plan.x[0] + w[0] / 2 + gap + w[1] / 2,
                         std::max(plan.x[0] + w[0] / 2 + gap + w[1] / 2, plan.x[2] - w[2] / 2 - gap - w[1] / 2));
  // The negated test also catches the inverted infinite span that Relayout passes when there is no
  // pipe head.
  if (!(pipeRight > pipeLeft) || pipeRight <= margin || pipeLeft >= width - margin) {
    plan.clear = true;  // no pipe under the row
    return plan;
  }
  float bestScore = INFINITY;
  // With the default sizes, a 1080 wide row and a pipe over 500 to 600, g = 1 fails (476 units
  // into 420). g = 2 fits: the level block may sit from 321 to 375, so it goes to 375, 165 off the
  // middle.
  for (int g : {1, 2, 0, 3}) {  // the pipe after item g - 1
    std::array<float, 3> x{};
    if (g > 0 && !pack(0, g, margin, pipeLeft, x)) continue;
    if (g < 3 && !pack(g, 3, pipeRight, width - margin, x)) continue;
    // The penalty lets a split that leaves all three items on one side win only when neither
    // corner split fits.
    float score = std::fabs(x[1] - mid) + (g == 1 || g == 2 ? 0 : 10000);
    if (score < bestScore) {
      bestScore = score;
      plan.x = x;
      plan.clear = true;
    }
  }
  if (!plan.clear) Log::Warning("top bar: no room beside the start pipe; the bar covers it");
  return plan;
}

void TopBarLayout::Relayout() {
  GameManager* gm = GameManager::Instance;
  Camera* cam = Camera::main();
  auto* self = GetComponent<ui::RectTransform>();
  if (!gm || !cam || !self || widths.size() != 3) return;
  GameObject* board = gm->_currentLevel.get();
  // The head is looked up by name only when the board changes, not on every frame.
  if (board != board_) {
    board_ = board;
    head_.set(board ? board->Find(kPipeHead) : nullptr);
  }
  ui::Rect local;
  ui::Affine toScreen;
  // The scale divides below, so it must be positive.
  if (!self->Resolve(local, toScreen) || toScreen.a <= 0) return;
  float left = INFINITY, right = -INFINITY;
  if (GameObject* head = head_.get()) {
    float half = 1.3f;
    if (auto* sr = head->GetComponent<SpriteRenderer>()) half = sr->size.x / 2;
    Vec3 at = head->transform.position();
    // Screen pixels to the panel's units, from its left edge.
    auto units = [&](float wx) { return (cam->WorldToScreenPoint({wx, at.y, at.z}).x - toScreen.e) / toScreen.a - local.x; };
    left = units(at.x - half) - clearance;
    right = units(at.x + half) + clearance;
  }
  plan_ = PlanTopBar(local.width, left, right, {widths[0], widths[1], widths[2]}, margin, gap);
  if (pause) pause->anchoredPosition.x = plan_.x[0];
  for (auto& part : levelBlock)
    if (part) part->anchoredPosition.x = plan_.x[1];
  if (coins) coins->anchoredPosition.x = plan_.x[2];
}

}  // namespace pf
