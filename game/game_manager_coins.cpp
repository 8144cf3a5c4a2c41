// The coin labels.
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"

namespace pf {

// Reads the stored coin count once and writes it to three labels, which stay stale until the next
// call.
void GameManager::UpdateCoins() {
  std::string text = std::to_string(PlayerPrefs::GetInt(keys::Coins));
  playerCoinsShop->text = text;
  playerCoins->text = text;
  playerCoinsMenu->text = text;
}

}  // namespace pf
