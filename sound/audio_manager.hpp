#pragma once
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// Holds the game's shared sound cues and pauses and resumes them together.
class AudioManager : public Component {
 public:
  static inline constexpr InstanceSlot<AudioManager> Instance{};  // of the bound engine context
  Link<AudioSource> mainMusic, pinMove, levelCompletePanel, levelFailedPanel, ballsPop,
      levelCompleteConfetti, deathByAcid, ballsCollide, levelCompletePreSound;
  // The settings' music switch: while it is off, a return from the background leaves the
  // music paused.
  bool musicSwitchOn = true;

  void Awake() override;
  void OnDestroy() override;
  void TogglePauseSources(bool pause);
};

}  // namespace pf
