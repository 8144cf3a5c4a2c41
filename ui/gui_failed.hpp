#pragma once
#include "engine/engine.hpp"

namespace pf {

class TweenAnimation;

// The level-failed panel: its entrance and its restart, home and skip buttons.
class GUI_Failed : public Component {
 public:
  Link<TweenAnimation> panelAnimation, knightAnimation, buttonAnimation;

  void OnEnable() override;
  void OnDisable() override;
  Sequence ShowAnimations();

  void Restart();
  void HomeButton();
  void SkipLevel();
};

}  // namespace pf
