#pragma once

namespace pf {

class GameManager;

// The menu: its pipes, closed once the balls have entered the board, and the settings'
// privacy link. A view on the game manager, whose fields the content binds.
class GameMenu {
 public:
  explicit GameMenu(GameManager& gm) : gm_(gm) {}
  void DisablePipes();
  void OpenPrivacyPolicy();

 private:
  GameManager& gm_;
};

}  // namespace pf
