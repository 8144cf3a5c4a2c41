#pragma once

namespace pf {

class GameManager;

// The coin balance as the player sees it: the labels of the top bar, the shop and the menu.
// A view on the game manager, whose fields the content binds.
class Coins {
 public:
  explicit Coins(GameManager& gm) : gm_(gm) {}
  // Every label shows the stored balance.
  void UpdateLabels();

 private:
  GameManager& gm_;
};

}  // namespace pf
