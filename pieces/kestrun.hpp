#pragma once
#include <vector>

#include "engine/core/binding.hpp"
#include "engine/engine.hpp"

namespace pf {

// The flags that the alternate manager, hearts and portals raise, and the count of balls the
// hearts used up (the alternate manager reads it as its ballsCounter).
class Kestrun : public Component {
 public:
  static inline bool LevelComplete = false;
  static inline bool LevelFailed = false;
  static inline bool HeartFilled = false;
  static inline int ballsCounter = 0;
  // Hooks for content to subscribe to; nothing raises them.
  std::vector<Binding> OnLevelCompleteEvent, OnLevelFailedEvent, OnHeartCompleteEvent;
};

}  // namespace pf
