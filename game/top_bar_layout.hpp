#pragma once
// Lays out the gameplay bar around the board's start pipe, so that neither the pause button,
// the level block nor the coin pill covers the pipe or the balls pouring down it.
#include <array>
#include <vector>

#include "engine/engine.hpp"

namespace pf {

namespace ui {
class RectTransform;
}  // namespace ui

// Where the bar's three items go along a row `width` units wide: the pause button, the level
// block (progress bar and "LEVEL n") and the coin pill, in that order, each `widths[i]` wide,
// `gap` apart and inside the safe `margin`, none over the span [pipeLeft, pipeRight]. The
// pipe may fall between any two items or before or after all; pause in the left corner and
// coins in the right are preferred, then the level block nearest the middle. `clear` is false
// when no arrangement keeps the pipe clear (then the plain corners-and-middle one is given).
struct TopBarPlan {
  std::array<float, 3> x{};  // centres, units from the row's left edge
  bool clear = false;
};
TopBarPlan PlanTopBar(float width, float pipeLeft, float pipeRight, const std::array<float, 3>& widths, float margin,
                      float gap);

// On the gameplay panel: each frame, places `pause`, the `levelBlock` objects and `coins`
// (anchored at the panel's top left) by PlanTopBar around the start pipe head of the board
// in play, `clearance` units kept free on either side of the head.
class TopBarLayout : public Component {
 public:
  Link<ui::RectTransform> pause, coins;
  std::vector<Link<ui::RectTransform>> levelBlock;
  std::vector<float> widths{120, 250, 210};
  float margin = 60, gap = 16, clearance = 20;
  static constexpr const char* kPipeHead = "StartPipeHead";

  // In place from the frame the bar shows, and kept there while the board is played.
  void OnEnable() override { Relayout(); }
  void LateUpdate() override { Relayout(); }
  void Relayout();
  const TopBarPlan& plan() const { return plan_; }

 private:
  TopBarPlan plan_;
  const GameObject* board_ = nullptr;
  Link<GameObject> head_;
};

}  // namespace pf
