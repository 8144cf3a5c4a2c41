#include "ui/level_label.hpp"

#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(LevelLabel, [](auto& t) { t.field("prefix", &LevelLabel::prefix); });

void LevelLabel::Update() {
  GameManager* gm = GameManager::Instance;
  auto* label = GetComponent<ui::Text>();
  if (!gm || !label) return;
  // The board in play; while a complete panel is up the number has already moved on.
  int n = gm->levelCompleteCheck ? gm->currentLevelNumber - 1 : gm->currentLevelNumber;
  if (n == shown_ || n < 1) return;
  shown_ = n;
  label->text = prefix + std::to_string(n);
}

}  // namespace pf
