// The menu: its pipes that close once the balls have entered the board, and the settings'
// privacy link.
#include "engine/platform/platform.hpp"
#include "game/game_manager.hpp"

namespace pf {

void GameManager::DisableMenuPipes() {
  menuPipe01->SetActive(false);
  menuPipe02->SetActive(false);
  menuPipe03->SetActive(false);
}

void GameManager::PrivacyPolicyButton() {
  LoggedAndRaised("GameManager.PrivacyPolicyButton", [&] { Platform::OpenURL(privacyPolicyLink); });
}

}  // namespace pf
