/*
 * Reads the stored coin balance once and copies it as text into three labels, so a changed balance
 * shows only after another call.
 */
#include "game/coins.hpp"

#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"

namespace pf {

void Coins::UpdateLabels() {
  std::string text = std::to_string(PlayerPrefs::GetInt(keys::Coins));
  gm_.playerCoinsShop->text = text;
  gm_.playerCoins->text = text;
  gm_.playerCoinsMenu->text = text;
}

void GameManager::UpdateCoins() { Coins(*this).UpdateLabels(); }

}  // namespace pf
