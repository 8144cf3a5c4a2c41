#pragma once
#include <vector>

#include "engine/core/binding.hpp"
#include "engine/engine.hpp"
#include "pieces/kestrun.hpp"

namespace pf {

// A self-contained level manager: builds one of its own templates under itself at start and
// turns the shared counters into level-complete and level-failed flags once a frame.
class KestrunLevelManager : public Component {
 public:
  std::vector<Link<GameObject>> levels;
  int _lastLevelCompleted = 0;
  int _randomNumber = 0;
  int _currentLevel = 0;
  // Balls used up by hearts since the last start.
  static constexpr const PerGame<&KestrunFlags::ballsCounter>& ballsCounter = Kestrun::ballsCounter;
  struct Destroyed {
    int count = 0;
  };
  static inline constexpr PerGame<&Destroyed::count> ballsDestroyed{};  // nothing adds to it; only cleared
  Link<GameObject> currentLevelPrefab;

  void Start() override;
  void Update() override;
  void StartNewLevel();
  void StartRandomLevel();
  void NextLevel();
  void PauseGame() {}
  void ReturnToMain() {}
  void RestartLevel() {}

 private:
  void Build(int index);
};

}  // namespace pf
