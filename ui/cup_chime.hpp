#pragma once
// Each ball that drops into the end cup is heard: a bright chime that climbs in pitch as the cup
// fills, so the last balls sound like the win coming. Watches the board in play's cup counter;
// arrivals closer together than `minInterval` share one chime.
#include "engine/engine.hpp"

namespace pf {

class AudioSource;
class LevelCounterChecker;

class CupChime : public Component {
 public:
  Link<AudioSource> source;
  float firstPitch = 0.85f;   // the first ball
  float lastPitch = 1.7f;     // the ball that completes the set
  float minInterval = 0.06f;  // seconds of real time between two chimes

  void LateUpdate() override;

 private:
  Link<GameObject> board_;  // weak: a later board may take a destroyed one's address
  Link<LevelCounterChecker> counter_;
  int heard_ = 0;
  double last_ = -1;
};

}  // namespace pf
