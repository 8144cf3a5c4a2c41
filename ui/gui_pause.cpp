/*
 * Handles the pause panel's buttons: resuming sets the time scale back to 1 here, while restart
 * and home are passed on to the game manager, which must exist by then.
 */
#include "ui/gui_pause.hpp"

#include "engine/core/instance.hpp"
#include "game/game_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_Pause, [](auto& t) {
  t.op("ResumeGameButton", &GUI_Pause::ResumeGameButton);
  t.op("RestartGameButton", &GUI_Pause::RestartGameButton);
  t.op("HomeButton", &GUI_Pause::HomeButton);
});

void GUI_Pause::ResumeGameButton() { Time::timeScale = 1; }
void GUI_Pause::RestartGameButton() { RequireInstance(GameManager::Instance, "GameManager").RestartLevel(); }
void GUI_Pause::HomeButton() { RequireInstance(GameManager::Instance, "GameManager").GoToHome(); }

}  // namespace pf
