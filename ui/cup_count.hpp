#pragma once
// The end cup shows how full it is: "12/20" on the cup's face, counting the balls the board in
// play's cup has taken and popping with each, so the win is seen coming and a lost ball is
// seen missing. Hears the cup through BoardEvents, as the cup's chime does.
#include "engine/engine.hpp"
#include "pieces/ball_in_cup_listener.hpp"
#include "pieces/level_counter_checker.hpp"

namespace pf {

namespace ui {
class RectTransform;
class Text;
}  // namespace ui

class CupCount : public Component, public BallInCupListener {
 public:
  Link<GameObject> label;  // a UI object anchored at the canvas's lower left, with a Text below it
  Vec2 offset{0, 2.5f};    // world units from the cup's picture (`CupBody`) to the label's centre
  float popScale = 1.3f;   // the label's size as a ball lands, easing back to 1
  float fullPopScale = 1.7f;  // as the last ball lands
  float popSeconds = 0.22f;
  Color fullColor{1.0f, 0.84f, 0.3f, 1};  // the text once every ball is in

  void Awake() override;
  void OnDestroy() override;
  void OnBallInCup(const LevelCounterChecker& cup) override;
  void LateUpdate() override;

 private:
  PlayedCup cup_;
  Link<GameObject> body_;
  Link<ui::RectTransform> rect_;
  Link<ui::Text> text_;
  int shown_ = -1, total_ = -1;
  Color color_{1, 1, 1, 1};  // the text's own, while the cup is not yet full
  float sincePop_ = 1e9f;
  bool fullPop_ = false;  // the pop under way is the last ball's
};

}  // namespace pf
