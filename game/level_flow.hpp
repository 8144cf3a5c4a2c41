#pragma once

namespace pf {

class GameManager;
class GameObject;

// The level sequence: building the first and the next board, restart, home and skip, the
// camera slide and the blocker that drops the balls into the next board. A view on the game
// manager, whose fields the content binds.
class LevelFlow {
 public:
  explicit LevelFlow(GameManager& gm) : gm_(gm) {}
  void CreateFirstLevel();
  void CreateLevel();
  void MoveCameraToNextLevel();
  void NextLevelButton();
  void RestartLevel();
  void GoToHome();
  void SkipLevel();
  // Leaving a board (restart, home, next, skip) ends what its outcome still had to do.
  void EndOutcome();
  // After the last level the number goes back to 1 and the count of this pass to 0.
  void WrapPastLastLevel();
  void RemoveBlocker();
  GameObject& LevelTemplate(int number) const;
  void TraceBoard(const char* action, GameObject* board, int level) const;

 private:
  GameManager& gm_;
};

}  // namespace pf
