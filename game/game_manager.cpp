// Single instance, start-up and the level sequence.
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
    if (gm.levels.size() <= static_cast<size_t>(gm.numberOfLevels))
      ctx.fail("levels must hold a board for each of the " + std::to_string(gm.numberOfLevels) + " levels, has " +
               std::to_string(gm.levels.empty() ? 0 : gm.levels.size() - 1));
    if (gm.gameBalls < 0 || gm.gameBalls > kMaxGameBalls)
      ctx.fail("gameBalls must be 0 to " + std::to_string(kMaxGameBalls));
  });
});

namespace {
// The navigation operations log what goes wrong and let it reach their caller.
template <class F>
void Navigation(const char* op, F&& body) {
  LoggedAndRaised(std::string("GameManager.") + op, body);
}
constexpr float kBoardSpacing = 38.4f;
}  // namespace

void GameManager::Awake() { ClaimSingleInstance(Instance, this); }

// The pieces report to the game manager of the moment.
static const bool kBoardEventsLinked = (BoardEvents::Current = [] { return static_cast<BoardEvents*>(GameManager::Instance); }, true);

int GameManager::BallSetSize() const { return gameBalls; }
int GameManager::SelectedPinHead() const { return selectedPinNumber; }
void GameManager::OnBallsEnteredBoard() { DisableMenuPipes(); }
void GameManager::OnBallsInCup() { LevelComplete(); }
void GameManager::OnBallDied() { LevelFailed(); }
void GameManager::OnHazardInCup() { LevelFailed(); }
void GameManager::OnMenuBallsCounted() { MoveCameraToNextLevel(); }

void GameManager::OnDestroy() {
  LoggedAndRaised("GameManager.OnDestroy", [&] {
    StopAllCoroutines();
    CancelInvoke();
  });
  if (Instance == this) Instance = nullptr;
}

void GameManager::Start() {
  if (Instance != this) return;  // a duplicate on its way out
  if (PlayerPrefs::HasKey(keys::LevelCompleted)) {
    int completed = PlayerPrefs::GetInt(keys::LevelCompleted);
    // Past the last level starts over; a count below 0 only comes from an edited store and
    // starts over too (compared before adding, so the largest count cannot overflow).
    if (completed < 0)
      Log::Warning("stored LevelCompleted " + std::to_string(completed) + " is not a level count; starting at level 1");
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
  if (selectedPinNumber < 0 || selectedPinNumber > 12) {
    // As for the ball skin: only an edited store holds such a value; play on with the default.
    Log::Warning("stored SelectedPinNumber " + std::to_string(selectedPinNumber) + " is not a pin head; using the default");
    selectedPinNumber = 0;
  }
  Time::timeScale = 1;
  Screen::sleepTimeout = -1;  // never sleep
  CreateFirstLevel();
  InvokeRepeating("CheckSystemTime", 0, 3600);
  Invoke("ShowBannerAD", 2);
  SpawnMenuBalls();
  UpdateCoins();
}

GameObject& GameManager::LevelTemplate(int number) const {
  return *ElementAt(levels, number, "GameManager", "levels").require();
}

void GameManager::TraceBoard(const char* action, GameObject* board, int level) const {
  Trace::Record("board", {{"action", action}, {"level", level}, {"y", board->transform.position().y}});
}

void GameManager::CreateFirstLevel() {
  Navigation("CreateFirstLevel", [&] {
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
  Navigation("CreateLevel", [&] {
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
  Navigation("MoveCameraToNextLevel", [&] { camManager->MoveCamera(-kBoardSpacing); });
}

void GameManager::NextLevelButton() {
  Navigation("NextLevelButton", [&] {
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
  Navigation("RestartLevel", [&] {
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
  Navigation("GoToHome", [&] {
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

void GameManager::ResetBalls(bool main) {
  if (main) {
    Vec3 p = _menuSpawnPosition->transform.position();
    int i = 0;
    for (auto& b : _balls) {
      GameObject& ball = *b;
      ball.transform.setPosition(BallSpawnPoint(p, i++));
      ball.SetActive(true);
    }
    return;
  }
  thisLevelManager.set(_currentLevel->GetComponent<LevelManager>());
  Vec3 p = thisLevelManager->startPosition->transform.position();
  int i = 0;
  for (auto& b : _balls) {
    GameObject& ball = *b;
    float r = Platform::RandomRange(-0.005f, 0.005f);
    Vec3 at = BallSpawnPoint(p, i++);
    ball.transform.setPosition({at.x + r, at.y, at.z});
    ball.SetActive(true);
  }
}

void GameManager::RemoveBlocker() {
  auto* lm = _previousLevel->GetComponent<LevelManager>();
  if (!lm) throw MissingLinkError("GameManager._previousLevel has no LevelManager");
  lm->ballsBlocker->SetActive(false);
}

void GameManager::DisableMenuPipes() {
  menuPipe01->SetActive(false);
  menuPipe02->SetActive(false);
  menuPipe03->SetActive(false);
}

void GameManager::UpdateCoins() {
  std::string text = std::to_string(PlayerPrefs::GetInt(keys::Coins));
  playerCoinsShop->text = text;
  playerCoins->text = text;
  playerCoinsMenu->text = text;
}

void GameManager::PrivacyPolicyButton() {
  Navigation("PrivacyPolicyButton", [&] { Platform::OpenURL(privacyPolicyLink); });
}

}  // namespace pf
