// Single instance, the content's fields and operations, start-up, and what the pieces report.
// The other concerns are unit classes, each in a file named after it (level_flow.cpp,
// level_completion.cpp, level_failure.cpp, frame_input.cpp, ...); the operations here and there
// hand over to them.
#include "game/game_manager.hpp"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/core/content_limits.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/trace.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/camera_script.hpp"
#include "game/gui_top_bar.hpp"
#include "game/progress_keys.hpp"
#include "game/level_report.hpp"
#include "pieces/level_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GameManager, [](auto& t) {
  t.field("numberOfLevels", &GameManager::numberOfLevels);
  t.field("levels", &GameManager::levels);
  // SpawnMenuBalls picks from these lists by skin number: balls needs entries 0 to 9, and each of
  // the three reward lists (level10Balls, level20Balls, level30Balls) needs entries 0 and 1.
  t.field("balls", &GameManager::balls);
  t.field("marbles", &GameManager::marbles);
  t.field("candies", &GameManager::candies);
  t.field("planets", &GameManager::planets);
  t.field("level10Balls", &GameManager::level10Balls);
  t.field("level20Balls", &GameManager::level20Balls);
  t.field("level30Balls", &GameManager::level30Balls);
  t.field("gameBalls", &GameManager::gameBalls);
  t.field("camManager", &GameManager::camManager);
  t.field("menuPipesLeft", &GameManager::menuPipesLeft);
  t.field("menuPipesRight", &GameManager::menuPipesRight);
  t.field("menuPipesMiddle", &GameManager::menuPipesMiddle);
  t.field("menuPipe01", &GameManager::menuPipe01);
  t.field("menuPipe02", &GameManager::menuPipe02);
  t.field("menuPipe03", &GameManager::menuPipe03);
  t.field("ballsContainer", &GameManager::ballsContainer);
  t.field("_menuSpawnPosition", &GameManager::_menuSpawnPosition);
  t.field("_dayMode", &GameManager::_dayMode);
  t.field("_nightMode", &GameManager::_nightMode);
  t.field("topProgressBar", &GameManager::topProgressBar);
  t.field("freeCoinsSprite", &GameManager::freeCoinsSprite);
  t.field("playerCoins", &GameManager::playerCoins);
  t.field("playerCoinsShop", &GameManager::playerCoinsShop);
  t.field("playerCoinsMenu", &GameManager::playerCoinsMenu);
  t.field("levelCompleteCoins", &GameManager::levelCompleteCoins);
  t.field("DoubleCoinsButton", &GameManager::DoubleCoinsButton);
  t.field("privacyPolicyLink", &GameManager::privacyPolicyLink);
  t.field("menuPanel", &GameManager::menuPanel);
  t.field("gameplayPanel", &GameManager::gameplayPanel);
  t.field("levelFailedPanel", &GameManager::levelFailedPanel);
  t.field("levelCompletedPanel", &GameManager::levelCompletedPanel);
  t.field("quitGamePanel", &GameManager::quitGamePanel);
  // Run-time state, listed so that state records show it.
  t.field("levelSpawnLocation", &GameManager::levelSpawnLocation);
  t.field("_currentLevel", &GameManager::_currentLevel);
  t.field("_previousLevel", &GameManager::_previousLevel);
  t.field("currentLevelNumber", &GameManager::currentLevelNumber);
  t.field("selectedPinNumber", &GameManager::selectedPinNumber);
  t.field("levelCoinsGained", &GameManager::levelCoinsGained);
  t.field("_levelFailedOnce", &GameManager::_levelFailedOnce);
  t.field("levelCompleteCheck", &GameManager::levelCompleteCheck);

  // Start schedules CheckSystemTime and ShowBannerAD by these same strings, so a renamed operation
  // must be changed there as well.
  t.op("CreateFirstLevel", &GameManager::CreateFirstLevel);
  t.op("NextLevelButton", &GameManager::NextLevelButton);
  t.op("RestartLevel", &GameManager::RestartLevel);
  t.op("GoToHome", &GameManager::GoToHome);
  t.op("SkipLevel", &GameManager::SkipLevel);
  t.op("MoveCameraToNextLevel", &GameManager::MoveCameraToNextLevel);
  t.op("RemoveBlocker", &GameManager::RemoveBlocker);
  t.op("DisableMenuPipes", &GameManager::DisableMenuPipes);
  t.op("ResetBalls", &GameManager::ResetBalls);
  t.op("UpdateCoins", &GameManager::UpdateCoins);
  t.op("PrivacyPolicyButton", &GameManager::PrivacyPolicyButton);
  t.op("SettingsButton", &GameManager::SettingsButton);
  t.op("LevelComplete", &GameManager::LevelComplete);
  t.op("LevelFailed", &GameManager::LevelFailed);
  t.op("ResetFailed", &GameManager::ResetFailed);
  t.op("ShowAds", &GameManager::ShowAds);
  t.op("ShowBannerAD", &GameManager::ShowBannerAD);
  t.op("DoubleCoinsADFinished", &GameManager::DoubleCoinsADFinished);
  t.op("SkipLevelAdFinished", &GameManager::SkipLevelAdFinished);
  t.op("GetFreeCoinsAdFinished", &GameManager::GetFreeCoinsAdFinished);
  t.op("ShowFreeCoins", &GameManager::ShowFreeCoins);
  t.op("HideFreeCoins", &GameManager::HideFreeCoins);
  t.op("PauseGameButton", &GameManager::PauseGameButton);
  t.op("ResumeGameButton", &GameManager::ResumeGameButton);
  t.op("CheckSystemTime", &GameManager::CheckSystemTime);
  t.op("OnBallsChanged", &GameManager::OnBallsChanged);
  t.op("OnChangePinHead", &GameManager::OnChangePinHead);
  t.validate([](const GameManager& gm, LoadContext& ctx) {
    // Level n is levels[n] (0 stays empty), for n from 1 to numberOfLevels.
    if (gm.numberOfLevels < 1) ctx.fail("numberOfLevels must be at least 1");
    // Since index 0 is unused, 30 levels need 31 entries. With 30 entries the message reports 29
    // boards; an empty list is reported as 0, because subtracting 1 from an unsigned 0 would wrap
    // round to a huge number.
    if (gm.levels.size() <= static_cast<size_t>(gm.numberOfLevels))
      ctx.fail("levels must hold a board for each of the " + std::to_string(gm.numberOfLevels) + " levels, has " +
               std::to_string(gm.levels.empty() ? 0 : gm.levels.size() - 1));
    // Zero is accepted and gives an empty set: the loops over the balls then simply do not run.
    if (gm.gameBalls < 0 || gm.gameBalls > kMaxGameBalls)
      ctx.fail("gameBalls must be 0 to " + std::to_string(kMaxGameBalls));
  });
});


// Start and the per-frame hooks compare themselves with Instance and return at once in a manager
// that does not hold it.
void GameManager::Awake() { ClaimSingleInstance(Instance, this); }

// The pieces report to the game manager of the moment.
static const bool kBoardEventsLinked = (BoardEvents::Current = [] { return static_cast<BoardEvents*>(GameManager::Instance); }, true);

// The overrides from here on turn what the pieces ask and report into the manager's own
// operations, so what an event means for the game is decided here and not in the pieces. The size
// given is the configured one, not a count of the balls still alive.
int GameManager::BallSetSize() const { return gameBalls; }
int GameManager::SelectedPinHead() const { return selectedPinNumber; }
void GameManager::OnBallsEnteredBoard() { DisableMenuPipes(); }
void GameManager::OnBallsInCup() { LevelComplete(); }
// A lost ball and a hazard in the cup end the attempt in the same way. The cause is not passed
// along; FailMark takes it from LastFail.
void GameManager::OnBallDied() { LevelFailed(); }
// Without a board in play this returns false and leaves the area untouched, so a caller must test
// the result before reading it.
bool GameManager::BoardInPlayArea(Bounds2D* area) const {
  const GameObject* board = _currentLevel.get();
  if (!board) return false;
  // A board fills the 9:16 view its 38.4 height makes: 21.6 wide, centred on the board.
  constexpr float kHalfWidth = 10.8f, kHalfHeight = 19.2f;
  // The area follows the board: for one centred at (0, -38.4) it runs from -10.8 to 10.8 across
  // and from -57.6 to -19.2 in height.
  Vec3 c = board->transform.position();
  *area = {{c.x - kHalfWidth, c.y - kHalfHeight}, {c.x + kHalfWidth, c.y + kHalfHeight}};
  return true;
}
void GameManager::OnHazardInCup() { LevelFailed(); }
void GameManager::OnMenuBallsCounted() { MoveCameraToNextLevel(); }
// Only the level's running gain grows here, by 150 for three pins; the stored balance and its
// labels stay as they are.
void GameManager::OnPinPulled() { levelCoinsGained += 50; }

void GameManager::OnDestroy() {
  LoggedAndRaised("GameManager.OnDestroy", [&] {
    // Sequences and scheduled calls are ended before the instance slot is cleared, so that none of
    // them is left to run on a manager that is gone.
    StopAllCoroutines();
    CancelInvoke();
  });
  // A duplicate being destroyed must not clear the slot that the live manager holds.
  if (Instance == this) Instance = nullptr;
}

// Settles the level number and the pin head before CreateFirstLevel, so that a piece asking for
// SelectedPinHead while its board is built gets the checked value.
void GameManager::Start() {
  if (Instance != this) return;  // a duplicate on its way out
  if (PlayerPrefs::HasKey(keys::LevelCompleted)) {
    int completed = PlayerPrefs::GetInt(keys::LevelCompleted);
    // Past the last level starts over; a count below 0 only comes from an edited store and
    // starts over too (compared before adding, so the largest count cannot overflow).
    if (completed < 0)
      Log::Warning("stored LevelCompleted " + std::to_string(completed) + " is not a level count; starting at level 1");
    // The store holds the count of completed levels, and play goes on with the one after it. With
    // 50 levels, a stored 7 starts level 8 and 49 starts level 50, while 50 starts level 1 again
    // and sets the stored count to 0.
    if (completed < 0 || completed >= numberOfLevels) {
      PlayerPrefs::SetInt(keys::LevelCompleted, 0);
      currentLevelNumber = 1;
    } else {
      currentLevelNumber = completed + 1;
    }
  } else {
    currentLevelNumber = 1;
  }
  selectedPinNumber = PlayerPrefs::HasKey(keys::SelectedPinNumber) ? PlayerPrefs::GetInt(keys::SelectedPinNumber) : 0;
  // Heads 0 to 12 are accepted, both ends included. Only the value in memory is corrected, unlike
  // the level count above, which is also written back, so the warning can come again at the next
  // start.
  if (selectedPinNumber < 0 || selectedPinNumber > 12) {
    // As for the ball skin: only an edited store holds such a value; play on with the default.
    Log::Warning("stored SelectedPinNumber " + std::to_string(selectedPinNumber) + " is not a pin head; using the default");
    selectedPinNumber = 0;
  }
  // Pausing sets the time scale to 0, and a game started afresh after that would stand still
  // without this.
  Time::timeScale = 1;
  Screen::sleepTimeout = -1;  // never sleep
  CreateFirstLevel();
  // The first check comes without delay so that the right backdrop shows from the start; the
  // hourly repeat lets it change during a long session.
  InvokeRepeating("CheckSystemTime", 0, 3600);
  Invoke("ShowBannerAD", 2);
  // This fills _balls, which ResetBalls later goes through; until then the list is empty and a
  // reset would place nothing.
  SpawnMenuBalls();
  UpdateCoins();
}

}  // namespace pf
