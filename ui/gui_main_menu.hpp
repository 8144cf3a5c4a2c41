#pragma once
#include "engine/engine.hpp"

namespace pf {

class Ropes;

// The main menu's play button: the first press since launch releases the menu rope, later
// presses (after a return home) slide the camera down to the board.
class GUI_MainMenu : public Component {
 public:
  Link<Ropes> _ropes;
  bool _check = false;

  void TapToPlayButton();
};

}  // namespace pf
