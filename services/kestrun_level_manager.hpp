#pragma once
#include <vector>

#include "engine/core/binding.hpp"
#include "engine/engine.hpp"

namespace pf {

// A self-contained level manager: builds one of its own templates under itself at start and
// turns the shared counters into level-complete and level-failed flags once a frame.
class KestrunLevelManager : public Component {
 public:
  std::vector<Link<GameObject>> levels;
  int _lastLevelCompleted = 0;
  int _randomNumber = 0;
  int _currentLevel = 0;
  static inline int ballsCounter = 0;    // balls used up by hearts since the last start
  static inline int ballsDestroyed = 0;  // nothing adds to it; only cleared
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

// The flags that the alternate manager, hearts and portals raise.
class Kestrun : public Component {
 public:
  static inline bool LevelComplete = false;
  static inline bool LevelFailed = false;
  static inline bool HeartFilled = false;
  // Hooks for content to subscribe to; nothing raises them.
  std::vector<Binding> OnLevelCompleteEvent, OnLevelFailedEvent, OnHeartCompleteEvent;
};

}  // namespace pf
