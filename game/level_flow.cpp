#include "game/level_flow.hpp"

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

GameObject& LevelFlow::LevelTemplate(int number) const {
  return *ElementAt(gm_.levels, number, "GameManager", "levels").require();
}

void LevelFlow::TraceBoard(const char* action, GameObject* board, int level) const {
  Trace::Record("board", {{"action", action}, {"level", level}, {"y", board->transform.position().y}});
}

void LevelFlow::CreateFirstLevel() {
  LoggedAndRaised("GameManager.CreateFirstLevel", [&] {
    GameObject& tmpl = LevelTemplate(gm_.currentLevelNumber);
    auto* lm = tmpl.GetComponent<LevelManager>();
    if (!lm) throw MissingLinkError("levels[" + std::to_string(gm_.currentLevelNumber) + "] has no LevelManager");
    gm_.thisLevelManager.set(lm);
    switch (gm_.thisLevelManager->thisLevelPosition) {
      case StartPosition::Left:
        gm_.menuPipesLeft->SetActive(true);
        gm_.menuPipesRight->SetActive(false);
        gm_.menuPipesMiddle->SetActive(false);
        break;
      case StartPosition::Right:
        gm_.menuPipesLeft->SetActive(false);
        gm_.menuPipesRight->SetActive(true);
        gm_.menuPipesMiddle->SetActive(false);
        break;
      default:
        gm_.menuPipesLeft->SetActive(false);
        gm_.menuPipesRight->SetActive(false);
        gm_.menuPipesMiddle->SetActive(true);
        break;
    }
    gm_.CreateLevel();
  });
}

void LevelFlow::CreateLevel() {
  LoggedAndRaised("GameManager.CreateLevel", [&] {
    // One past the last level (it was just completed) goes on with level 1, as home and skip do.
    gm_.WrapPastLastLevel();
    gm_._previousLevel = gm_._currentLevel;
    GameObject& tmpl = LevelTemplate(gm_.currentLevelNumber);
    GameObject* board = gm_.scene()->Instantiate(tmpl, Vec3{0, gm_.levelSpawnLocation, 0});
    gm_._currentLevel.set(board);
    if (auto* lm = board->GetComponent<LevelManager>()) lm->levelNumber = gm_.currentLevelNumber;
    TraceBoard("create", board, gm_.currentLevelNumber);
    gm_.levelSpawnLocation = gm_.levelSpawnLocation - kBoardSpacing;
    if (GameObject* prev = gm_._previousLevel.get()) gm_.scene()->Destroy(prev, 5);
    gm_.UpdateCoins();
    ReportLevel(LevelOutcome::Started, gm_.currentLevelNumber);
  });
}

void LevelFlow::MoveCameraToNextLevel() {
  LoggedAndRaised("GameManager.MoveCameraToNextLevel", [&] { gm_.camManager->MoveCamera(-kBoardSpacing); });
}

void LevelFlow::NextLevelButton() {
  LoggedAndRaised("GameManager.NextLevelButton", [&] {
    gm_.EndOutcome();
    gm_.CreateLevel();
    gm_.MoveCameraToNextLevel();
    gm_.RemoveBlocker();
    gm_.levelCoinsGained = 0;
    gm_.DoubleCoinsButton->interactable = true;
    gm_.levelCompletedPanel->SetActive(false);
    gm_.gameplayPanel->SetActive(true);
    gm_.UpdateCoins();
  });
}

void LevelFlow::RestartLevel() {
  LoggedAndRaised("GameManager.RestartLevel", [&] {
    Time::timeScale = 1;
    gm_.EndOutcome();
    gm_.WrapPastLastLevel();
    // Looked up before the board goes, so that a fault leaves the game with a board.
    GameObject& tmpl = LevelTemplate(gm_.currentLevelNumber);
    gm_.scene()->Destroy(gm_._currentLevel.require());
    // The new copy stands where the destroyed one stood; the next board's slot is unchanged.
    float slot = gm_.levelSpawnLocation;
    GameObject* board = gm_.scene()->Instantiate(tmpl, Vec3{0, slot + kBoardSpacing, 0});
    gm_._currentLevel.set(board);
    if (auto* lm = board->GetComponent<LevelManager>()) lm->levelNumber = gm_.currentLevelNumber;
    TraceBoard("create", board, gm_.currentLevelNumber);
    gm_.levelSpawnLocation = slot;
    gm_.ResetBalls(false);
    gm_.levelCoinsGained = 0;
    gm_.DoubleCoinsButton->interactable = true;
    gm_.UpdateCoins();
  });
}

void LevelFlow::GoToHome() {
  LoggedAndRaised("GameManager.GoToHome", [&] {
    Time::timeScale = 1;
    gm_.EndOutcome();
    gm_.camManager->transform().setPosition({0, 0, -10});
    gm_.camManager->targetPositionY = 0;
    gm_.ResetBalls(true);
    gm_.scene()->Destroy(gm_._currentLevel.require());
    gm_.levelSpawnLocation = -kBoardSpacing;
    // After the last level the number stands one past the list: home builds level 1 then.
    gm_.WrapPastLastLevel();
    gm_.CreateFirstLevel();
    gm_.levelCoinsGained = 0;
    gm_.DoubleCoinsButton->interactable = true;
    gm_.UpdateCoins();
  });
}

void LevelFlow::SkipLevel() {
  gm_.levelFailedPanel->SetActive(false);
  gm_.gameplayPanel->SetActive(true);
  gm_._skipEarned = false;
  PlayerPrefs::AddInts({{keys::LevelCompleted, 1}});
  gm_.currentLevelNumber = gm_.currentLevelNumber + 1;
  // Skipping the last level goes on with level 1, as Next does after it.
  gm_.WrapPastLastLevel();
  gm_.RestartLevel();
  GUI_TopBar& bar = *gm_.topProgressBar;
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

void LevelFlow::EndOutcome() {
  // A completion or failure still under way belongs to the board being left: its panel, pay,
  // count and interstitial must not land on the next one, nor a skip earned on it.
  gm_.StopCoroutine("CompleteSequence");
  gm_.StopCoroutine("FailedSequence");
  gm_.CancelInvoke("SkipLevel");
  gm_._completionEarned = gm_._skipEarned = false;
  // The attempt is over, so the next board's first loss starts its own failure sequence.
  gm_._levelFailedOnce = false;
  // A completion stopped after its bar step leaves the bar a step ahead of the count.
  gm_.topProgressBar->ChangeImages();
}

void LevelFlow::WrapPastLastLevel() {
  if (gm_.currentLevelNumber <= gm_.numberOfLevels) return;
  gm_.currentLevelNumber = 1;
  // The count is of this pass: left at the number of levels, the next pass would count on
  // past it, give the reward sets at the wrong boards and start the next launch over.
  PlayerPrefs::SetInt(keys::LevelCompleted, 0);
  gm_.topProgressBar->ChangeImages();
}

void LevelFlow::RemoveBlocker() {
  auto* lm = gm_._previousLevel->GetComponent<LevelManager>();
  if (!lm) throw MissingLinkError("GameManager._previousLevel has no LevelManager");
  lm->ballsBlocker->SetActive(false);
}

// ---- the game manager's operations ----

void GameManager::CreateFirstLevel() { LevelFlow(*this).CreateFirstLevel(); }
void GameManager::CreateLevel() { LevelFlow(*this).CreateLevel(); }
void GameManager::MoveCameraToNextLevel() { LevelFlow(*this).MoveCameraToNextLevel(); }
void GameManager::NextLevelButton() { LevelFlow(*this).NextLevelButton(); }
void GameManager::RestartLevel() { LevelFlow(*this).RestartLevel(); }
void GameManager::GoToHome() { LevelFlow(*this).GoToHome(); }
void GameManager::SkipLevel() { LevelFlow(*this).SkipLevel(); }
void GameManager::EndOutcome() { LevelFlow(*this).EndOutcome(); }
void GameManager::WrapPastLastLevel() { LevelFlow(*this).WrapPastLastLevel(); }
void GameManager::RemoveBlocker() { LevelFlow(*this).RemoveBlocker(); }
GameObject& GameManager::LevelTemplate(int number) const { return LevelFlow(const_cast<GameManager&>(*this)).LevelTemplate(number); }
void GameManager::TraceBoard(const char* action, GameObject* board, int level) const {
  LevelFlow(const_cast<GameManager&>(*this)).TraceBoard(action, board, level);
}

}  // namespace pf
