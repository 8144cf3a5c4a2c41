#include "ui/gui_main_menu.hpp"

#include "engine/core/instance.hpp"
#include "game/game_manager.hpp"
#include "pieces/ropes.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_MainMenu, [](auto& t) {
  t.field("_ropes", &GUI_MainMenu::_ropes);
  t.field("_check", &GUI_MainMenu::_check);
  t.op("TapToPlayButton", &GUI_MainMenu::TapToPlayButton);
});

void GUI_MainMenu::TapToPlayButton() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  if (!_check) {
    _check = true;
    _ropes->BreakLink();
    gm.menuPanel->SetActive(false);
  } else {
    gm.menuPanel->SetActive(false);
    gm.MoveCameraToNextLevel();
  }
}

}  // namespace pf
