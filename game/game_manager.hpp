#pragma once
#include <string>
#include <vector>

#include "engine/core/instance.hpp"
#include "engine/core/template_link.hpp"
#include "engine/engine.hpp"
#include "pieces/board_events.hpp"

namespace pf {

class CameraScript;
class SpriteRenderer;
namespace ui {
class Text;
class Button;
}  // namespace ui
class TweenAnimation;
class GUI_TopBar;
class LevelManager;

// The one long-lived controller of the game: progress, start-up, the level sequence and the
// camera, level outcome and coins, the per-frame input, and the reusable ball set.
class GameManager : public Component, public BoardEvents {
 public:
  static inline constexpr InstanceSlot<GameManager> Instance{};  // of the bound engine context
  // Set once by the menu ball counter; never cleared.
  static constexpr const PerGame<&MenuCount::counted>& restartGame = BoardEvents::menuBallsCounted;

  // ---- content ----
  int numberOfLevels = 0;
  std::vector<TemplateLink> levels;  // boards, each built when first played
  std::vector<Link<GameObject>> balls, marbles, candies, planets, level10Balls, level20Balls, level30Balls;
  int gameBalls = 20;
  Link<CameraScript> camManager;
  Link<GameObject> menuPipesLeft, menuPipesRight, menuPipesMiddle;
  Link<GameObject> menuPipe01, menuPipe02, menuPipe03;
  Link<GameObject> ballsContainer;
  Link<GameObject> _menuSpawnPosition;
  Link<SpriteRenderer> _dayMode, _nightMode;
  Link<GUI_TopBar> topProgressBar;
  Link<TweenAnimation> freeCoinsSprite;
  Link<ui::Text> playerCoins, playerCoinsShop, playerCoinsMenu;
  Link<ui::Text> levelCompleteCoins;
  Link<ui::Button> DoubleCoinsButton;
  std::string privacyPolicyLink;
  Link<GameObject> menuPanel, gameplayPanel, levelFailedPanel, levelCompletedPanel, quitGamePanel;

  // ---- run time ----
  float levelSpawnLocation = -38.4f;
  Link<GameObject> _currentLevel, _previousLevel;
  Link<LevelManager> thisLevelManager;
  int currentLevelNumber = 0;
  int selectedPinNumber = 0;
  std::vector<Link<GameObject>> _balls;
  int levelCoinsGained = 0;
  bool _levelFailedOnce = false;
  bool levelCompleteCheck = false;

  // ---- what the pieces report ----
  int BallSetSize() const override;
  int SelectedPinHead() const override;
  void OnBallsEnteredBoard() override;
  void OnBallsInCup() override;
  void OnBallDied() override;
  bool BoardInPlayArea(Bounds2D* area) const override;
  void OnHazardInCup() override;
  void OnMenuBallsCounted() override;
  void OnPinPulled() override;

  // ---- hooks ----
  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // ---- start-up and level sequence ----
  void CreateFirstLevel();
  void CreateLevel();
  void NextLevelButton();
  void RestartLevel();
  void GoToHome();
  void SkipLevel();
  void MoveCameraToNextLevel();
  void RemoveBlocker();
  void DisableMenuPipes();
  void ResetBalls(bool main);
  // Where ball `index` of the set starts when the set is placed at `at`: a staggered column
  // rising from `at`, one ball clear of the next, so that the set pours down together
  // rather than bursting apart from one point.
  static Vec3 BallSpawnPoint(Vec3 at, int index);
  void UpdateCoins();
  void PrivacyPolicyButton();
  void SettingsButton() {}

  // ---- level outcome ----
  void LevelComplete();
  void LevelFailed();
  void ResetFailed() { _levelFailedOnce = false; }
  void ShowAds();
  void ShowBannerAD();
  void DoubleCoinsADFinished();
  void SkipLevelAdFinished();
  void GetFreeCoinsAdFinished();
  void ShowFreeCoins();
  void HideFreeCoins();

  // ---- frame input ----
  void PauseGameButton();
  void ResumeGameButton();
  void CheckSystemTime();

  // ---- ball set ----
  void SpawnMenuBalls();
  void OnBallsChanged();
  void OnChangePinHead();

 private:
  // The units it delegates to (game/*.hpp, named after their concern).
  friend class AdRewards;
  friend class LevelFlow;
  friend class LevelCompletion;
  friend class LevelFailure;
  // The outcome sequences, run by LevelCompletion and LevelFailure.
  Sequence CompleteSequence();
  Sequence FailedSequence();
  bool _completionEarned = false;  // a completion shown and not yet stored
  bool _skipEarned = false;        // a skip paid for by an ad and not yet made
  // Leaving a board (restart, home, next, skip) ends what its outcome still had to do.
  void EndOutcome();
  // After the last level the number goes back to 1 and the count of this pass to 0.
  void WrapPastLastLevel();
  GameObject& LevelTemplate(int number) const;
  void TraceBoard(const char* action, GameObject* board, int level) const;
};

}  // namespace pf
