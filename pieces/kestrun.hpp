#pragma once
#include <vector>

#include "engine/core/binding.hpp"
#include "engine/engine.hpp"

namespace pf {

struct KestrunFlags {
  bool LevelComplete = false, LevelFailed = false, HeartFilled = false;
  int ballsCounter = 0;
};

// The flags that the alternate manager, hearts and portals raise, and the count of balls the
// hearts used up (the alternate manager reads it as its ballsCounter); each game has its own.
class Kestrun : public Component {
 public:
  static inline constexpr PerGame<&KestrunFlags::LevelComplete> LevelComplete{};
  static inline constexpr PerGame<&KestrunFlags::LevelFailed> LevelFailed{};
  static inline constexpr PerGame<&KestrunFlags::HeartFilled> HeartFilled{};
  static inline constexpr PerGame<&KestrunFlags::ballsCounter> ballsCounter{};
  // Hooks for content to subscribe to; nothing raises them.
  std::vector<Binding> OnLevelCompleteEvent, OnLevelFailedEvent, OnHeartCompleteEvent;
};

}  // namespace pf
