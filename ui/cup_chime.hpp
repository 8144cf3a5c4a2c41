#pragma once
// Each ball that drops into the end cup is heard: a bright chime that climbs in pitch as the cup
// fills, so the last balls sound like the win coming. Hears the balls the board in play's cup
// counts (BoardEvents); arrivals closer together than `minInterval` share one chime.
#include "engine/engine.hpp"
#include "pieces/ball_in_cup_listener.hpp"
#include "pieces/level_counter_checker.hpp"

namespace pf {

class AudioSource;

class CupChime : public Component, public BallInCupListener {
 public:
  Link<AudioSource> source;
  float firstPitch = 0.85f;   // the first ball
  float lastPitch = 1.7f;     // the ball that completes the set
  float minInterval = 0.06f;  // seconds of real time between two chimes

  void Awake() override;
  void OnDestroy() override;
  void OnBallInCup(const LevelCounterChecker& cup) override;
  // The chime sounds at the frame's end, after everything the frame's physics set off.
  void LateUpdate() override;

 private:
  PlayedCup cup_;
  int heard_ = 0;
  double last_ = -1;
};

}  // namespace pf
