#pragma once

namespace pf {

class GameManager;

// The reusable ball set: the skin chosen from the catalogue, the set placed on the menu or
// at a board's start point, and the pin heads refreshed. A view on the game manager, whose
// fields the content binds.
class BallSet {
 public:
  explicit BallSet(GameManager& gm) : gm_(gm) {}
  void SpawnOnMenu();
  void Respawn();  // a new skin chosen: the old set goes, a new one on the menu
  void ChangePinHeads();
  void Reset(bool main);  // to the menu's spawn point (main), or to the board's start point

 private:
  GameManager& gm_;
};

}  // namespace pf
