#pragma once
// A tap that earns coins shows it where the finger was: "+50" and a coin rise from the tap and
// fade, so the pay of each move is seen when it is earned, not only at the end.
#include "engine/engine.hpp"

namespace pf {

namespace ui {
class Image;
class RectTransform;
class Text;
}  // namespace ui

class TapCoinPop : public Component {
 public:
  Link<GameObject> pop;  // a UI object anchored at the canvas's lower left, with a Text and an Image below it
  float rise = 150;      // reference units
  float seconds = 0.8f;

  void LateUpdate() override;

 private:
  int seen_ = 0;
  float elapsed_ = -1;  // < 0: not showing
  Vec2 from_{};
  Link<ui::RectTransform> rect_;
  Link<ui::Text> text_;
  Link<ui::Image> icon_;
};

}  // namespace pf
