#pragma once
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class TweenAnimation;

// The entrance and exit of a small panel (menu, pause, settings, quit, shop): its tweens
// restart whenever the panel is shown, whoever shows it, and Close plays them back before the
// panel hides. The tweens run on real time so that they also play while the game is paused.
class GUI_PanelTransition : public Component {
 public:
  std::vector<Link<TweenAnimation>> tweens;

  void OnEnable() override;
  void Close();

 private:
  Sequence HideWhenRewound(float seconds);
};

}  // namespace pf
