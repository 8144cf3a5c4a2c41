/*
 * Shows one of two backdrops by the local hour. Both renderers are set on each call, so exactly
 * one is enabled afterwards, whatever their state was before.
 */
#include "game/day_night.hpp"

#include "engine/platform/platform.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"

namespace pf {

void DayNight::ShowForLocalHour() {
  int hour = Platform::LocalHour();
  if (hour >= 13) {
    gm_._nightMode->setEnabled(true);
    gm_._dayMode->setEnabled(false);
  } else {
    gm_._nightMode->setEnabled(false);
    gm_._dayMode->setEnabled(true);
  }
}

// ---- the game manager's operation ----

void GameManager::CheckSystemTime() { DayNight(*this).ShowForLocalHour(); }

}  // namespace pf
