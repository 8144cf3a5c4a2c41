/*
 * Each of the manager's two menu operations builds a temporary view over the manager and runs on
 * its fields; the view holds only that reference.
 */
#include "game/game_menu.hpp"

#include "engine/platform/platform.hpp"
#include "game/game_manager.hpp"

namespace pf {

void GameMenu::DisablePipes() {
  gm_.menuPipe01->SetActive(false);
  gm_.menuPipe02->SetActive(false);
  gm_.menuPipe03->SetActive(false);
}

void GameMenu::OpenPrivacyPolicy() {
  LoggedAndRaised("GameManager.PrivacyPolicyButton", [&] { Platform::OpenURL(gm_.privacyPolicyLink); });
}

void GameManager::DisableMenuPipes() { GameMenu(*this).DisablePipes(); }
void GameManager::PrivacyPolicyButton() { GameMenu(*this).OpenPrivacyPolicy(); }

}  // namespace pf
