#pragma once
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class TweenAnimation;
class GUI_Shop;

// The level-complete panel: its entrance, the reward sets for 10, 20 and 30 completed levels,
// and its buttons. Index 0 of the arrays is the main panel, 1 to 3 the reward sets.
class GUI_Complete : public Component {
 public:
  std::vector<Link<TweenAnimation>> panelAnimation;
  std::vector<Link<TweenAnimation>> knightAnimation;
  std::vector<Link<TweenAnimation>> buttonAnimation;
  Link<GUI_Shop> shopScript;

  void OnEnable() override;
  void OnDisable() override;

  // The entrance of panel set `number`; the caller starts it on this component.
  Sequence ShowAnimations(int number);
  void CheckUnlocks();

  void Restart();
  void HomeButton();
  void DoubleCoins();
  void NextLevelButton();
  void ClaimBall();
};

}  // namespace pf
