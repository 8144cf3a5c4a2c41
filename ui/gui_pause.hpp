#pragma once
#include "engine/engine.hpp"

namespace pf {

// The pause panel's buttons. Pausing itself is the game manager's PauseGameButton.
class GUI_Pause : public Component {
 public:
  void ResumeGameButton();
  void RestartGameButton();
  void HomeButton();
};

}  // namespace pf
