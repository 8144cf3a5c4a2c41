// The level sequence: building the first and the next board, restart, home and skip, the
// camera slide and the blocker that drops the balls into the next board.
#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/trace.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/camera_script.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "game/level_report.hpp"
#include "game/progress_keys.hpp"
#include "pieces/level_manager.hpp"

namespace pf {

namespace {
constexpr float kBoardSpacing = 38.4f;  // one board below the other
}  // namespace

GameObject& GameManager::LevelTemplate(int number) const {
  return *ElementAt(levels, number, "GameManager", "levels").require();
}

void GameManager::TraceBoard(const char* action, GameObject* board, int level) const {
  Trace::Record("board", {{"action", action}, {"level", level}, {"y", board->transform.position().y}});
}

void GameManager::CreateFirstLevel() {
  LoggedAndRaised("GameManager.CreateFirstLevel", [&] {
    GameObject& tmpl = LevelTemplate(currentLevelNumber);
    auto* lm = tmpl.GetComponent<LevelManager>();
    if (!lm) throw MissingLinkError("levels[" + std::to_string(currentLevelNumber) + "] has no LevelManager");
    thisLevelManager.set(lm);
    switch (thisLevelManager->thisLevelPosition) {
      case StartPosition::Left:
        menuPipesLeft->SetActive(true);
        menuPipesRight->SetActive(false);
        menuPipesMiddle->SetActive(false);
        break;
      case StartPosition::Right:
        menuPipesLeft->SetActive(false);
        menuPipesRight->SetActive(true);
        menuPipesMiddle->SetActive(false);
        break;
      default:
        menuPipesLeft->SetActive(false);
        menuPipesRight->SetActive(false);
        menuPipesMiddle->SetActive(true);
        break;
    }
    CreateLevel();
  });
}

void GameManager::CreateLevel() {
  LoggedAndRaised("GameManager.CreateLevel", [&] {
    // One past the last level (it was just completed) goes on with level 1, as home and skip do.
    WrapPastLastLevel();
    _previousLevel = _currentLevel;
    GameObject& tmpl = LevelTemplate(currentLevelNumber);
    GameObject* board = scene()->Instantiate(tmpl, Vec3{0, levelSpawnLocation, 0});
    _currentLevel.set(board);
    if (auto* lm = board->GetComponent<LevelManager>()) lm->levelNumber = currentLevelNumber;
    TraceBoard("create", board, currentLevelNumber);
    levelSpawnLocation = levelSpawnLocation - kBoardSpacing;
    if (GameObject* prev = _previousLevel.get()) scene()->Destroy(prev, 5);
    UpdateCoins();
    ReportLevel(LevelOutcome::Started, currentLevelNumber);
  });
}

void GameManager::MoveCameraToNextLevel() {
  LoggedAndRaised("GameManager.MoveCameraToNextLevel", [&] { camManager->MoveCamera(-kBoardSpacing); });
}

void GameManager::NextLevelButton() {
  LoggedAndRaised("GameManager.NextLevelButton", [&] {
    EndOutcome();
    CreateLevel();
    MoveCameraToNextLevel();
    RemoveBlocker();
    levelCoinsGained = 0;
    DoubleCoinsButton->interactable = true;
    levelCompletedPanel->SetActive(false);
    gameplayPanel->SetActive(true);
    UpdateCoins();
  });
}

void GameManager::RestartLevel() {
  LoggedAndRaised("GameManager.RestartLevel", [&] {
    Time::timeScale = 1;
    EndOutcome();
    WrapPastLastLevel();
    // Looked up before the board goes, so that a fault leaves the game with a board.
    GameObject& tmpl = LevelTemplate(currentLevelNumber);
    scene()->Destroy(_currentLevel.require());
    // The new copy stands where the destroyed one stood; the next board's slot is unchanged.
    float slot = levelSpawnLocation;
    GameObject* board = scene()->Instantiate(tmpl, Vec3{0, slot + kBoardSpacing, 0});
    _currentLevel.set(board);
    if (auto* lm = board->GetComponent<LevelManager>()) lm->levelNumber = currentLevelNumber;
    TraceBoard("create", board, currentLevelNumber);
    levelSpawnLocation = slot;
    ResetBalls(false);
    levelCoinsGained = 0;
    DoubleCoinsButton->interactable = true;
    UpdateCoins();
  });
}

void GameManager::GoToHome() {
  LoggedAndRaised("GameManager.GoToHome", [&] {
    Time::timeScale = 1;
    EndOutcome();
    camManager->transform().setPosition({0, 0, -10});
    camManager->targetPositionY = 0;
    ResetBalls(true);
    scene()->Destroy(_currentLevel.require());
    levelSpawnLocation = -kBoardSpacing;
    // After the last level the number stands one past the list: home builds level 1 then.
    WrapPastLastLevel();
    CreateFirstLevel();
    levelCoinsGained = 0;
    DoubleCoinsButton->interactable = true;
    UpdateCoins();
  });
}

void GameManager::SkipLevel() {
  levelFailedPanel->SetActive(false);
  gameplayPanel->SetActive(true);
  _skipEarned = false;
  PlayerPrefs::AddInts({{keys::LevelCompleted, 1}});
  currentLevelNumber = currentLevelNumber + 1;
  // Skipping the last level goes on with level 1, as Next does after it.
  WrapPastLastLevel();
  RestartLevel();
  GUI_TopBar& bar = *topProgressBar;
  bar.increase = true;
  if (bar.newFillAmount != 1.0f) bar.newFillAmount = bar.fillAmount + 0.2f;
  bar.ChangeImages();
}

Vec3 GameManager::BallSpawnPoint(Vec3 at, int index) {
  // Balls of radius 0.4 in two files 0.56 apart, each ball 0.55 above the one before: a
  // neighbour overlaps by a hair, which Box2D parts gently, and the column fits the 1.4
  // inside of a pipe.
  constexpr float kSide = 0.28f, kRise = 0.55f;
  return {at.x + (index % 2 ? kSide : -kSide), at.y + kRise * static_cast<float>(index), at.z};
}

void GameManager::EndOutcome() {
  // A completion or failure still under way belongs to the board being left: its panel, pay,
  // count and interstitial must not land on the next one, nor a skip earned on it.
  StopCoroutine("CompleteSequence");
  StopCoroutine("FailedSequence");
  CancelInvoke("SkipLevel");
  _completionEarned = _skipEarned = false;
  // The attempt is over, so the next board's first loss starts its own failure sequence.
  _levelFailedOnce = false;
  // A completion stopped after its bar step leaves the bar a step ahead of the count.
  topProgressBar->ChangeImages();
}

void GameManager::WrapPastLastLevel() {
  if (currentLevelNumber <= numberOfLevels) return;
  currentLevelNumber = 1;
  // The count is of this pass: left at the number of levels, the next pass would count on
  // past it, give the reward sets at the wrong boards and start the next launch over.
  PlayerPrefs::SetInt(keys::LevelCompleted, 0);
  topProgressBar->ChangeImages();
}

void GameManager::RemoveBlocker() {
  auto* lm = _previousLevel->GetComponent<LevelManager>();
  if (!lm) throw MissingLinkError("GameManager._previousLevel has no LevelManager");
  lm->ballsBlocker->SetActive(false);
}

}  // namespace pf
