#pragma once

namespace pf {

class LevelCounterChecker;

// Hears each ball an end cup counts (the cup's chime does); joins through
// BoardEvents::ListenBallInCup.
class BallInCupListener {
 public:
  virtual void OnBallInCup(const LevelCounterChecker& cup) = 0;

 protected:
  ~BallInCupListener() = default;
};

}  // namespace pf
