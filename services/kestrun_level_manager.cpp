/*
 * Picks a level template from the stored progress value, or at random once that value runs past
 * the list, and instantiates it under this object. The counters and the Kestrun flags are shared
 * state: each start clears them, and Update turns the counts into flags.
 */
#include "services/kestrun_level_manager.hpp"

#include "engine/platform/platform.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/progress_keys.hpp"

namespace pf {

PF_REGISTER_COMPONENT(KestrunLevelManager, [](auto& t) {
  t.field("levels", &KestrunLevelManager::levels);
  t.field("_lastLevelCompleted", &KestrunLevelManager::_lastLevelCompleted);
  t.field("_randomNumber", &KestrunLevelManager::_randomNumber);
  t.field("_currentLevel", &KestrunLevelManager::_currentLevel);
  t.field("currentLevelPrefab", &KestrunLevelManager::currentLevelPrefab);
  t.op("StartNewLevel", &KestrunLevelManager::StartNewLevel);
  t.op("StartRandomLevel", &KestrunLevelManager::StartRandomLevel);
  t.op("NextLevel", &KestrunLevelManager::NextLevel);
  t.op("PauseGame", &KestrunLevelManager::PauseGame);
  t.op("ReturnToMain", &KestrunLevelManager::ReturnToMain);
  t.op("RestartLevel", &KestrunLevelManager::RestartLevel);
});

void KestrunLevelManager::Start() { StartNewLevel(); }

void KestrunLevelManager::StartNewLevel() {
  // Counts and flags are cleared before the build, so nothing left from the previous level can
  // complete or fail the new one.
  ballsCounter = 0;
  ballsDestroyed = 0;
  Kestrun::LevelComplete = false;
  Kestrun::LevelFailed = false;
  Kestrun::HeartFilled = false;
  int value = PlayerPrefs::GetInt(keys::LastLevelCompleted);
  _lastLevelCompleted = value;
  _currentLevel = value;
  // The stored value serves directly as a zero-based index. With 8 templates, 7 builds the last
  // one and 8 goes to the random draw.
  if (value >= static_cast<int>(levels.size())) {
    StartRandomLevel();
    return;
  }
  Build(value);
}

void KestrunLevelManager::StartRandomLevel() {
  int n = static_cast<int>(levels.size());
  if (n == 0) throw IndexError("KestrunLevelManager.levels is empty: no level to start");
  // The first five templates are kept out of the draw; a list that has no sixth draws from
  // all of them instead of from an empty range.
  int first = n > 5 ? 5 : 0;
  // With 8 templates the draw is from indices 5, 6 and 7.
  _randomNumber = Platform::RandomRange(first, n);
  Build(_randomNumber);
}

void KestrunLevelManager::Build(int index) {
  currentLevelPrefab = scene()->Instantiate(*ElementAt(levels, index, "KestrunLevelManager", "levels"), Vec3{0, 0, 0}, gameObject());
}

void KestrunLevelManager::NextLevel() {
  // The old level has to go first, because Build overwrites this link and the old instance could
  // no longer be reached through it.
  if (currentLevelPrefab) scene()->Destroy(currentLevelPrefab.get());
  StartNewLevel();
}

void KestrunLevelManager::Update() {
  if (ballsCounter == 50) {
    Kestrun::LevelComplete = true;
    // Resetting the count makes the flag be raised once instead of again on every later frame.
    ballsCounter = 0;
  }
  if (ballsDestroyed > 0) {
    Kestrun::LevelFailed = true;
    ballsDestroyed = 0;
  }
}

}  // namespace pf
