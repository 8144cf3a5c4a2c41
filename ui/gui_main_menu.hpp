#pragma once
#include "engine/engine.hpp"

namespace pf {

class Ropes;
class MenuFlap;

// The main menu's play button: the first press since launch releases the menu rope, later
// presses (after a return home) slide the camera down to the board.
//
// Back on the menu after a board, the hopper's `flap` closes under the ball set (so the menu
// looks as it did at launch instead of draining) and opens on Play. On Play, `exitPanel`, a
// drawn copy of the menu's widgets, slides them away while the menu itself is already gone.
class GUI_MainMenu : public Component {
 public:
  Link<Ropes> _ropes;
  bool _check = false;
  Link<MenuFlap> flap;         // optional
  Link<GameObject> exitPanel;  // optional

  void OnEnable() override;
  void TapToPlayButton();

 private:
  void PlayExit();
};

}  // namespace pf
