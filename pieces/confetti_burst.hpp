#pragma once
// The completion effect: its children burst up from the effect's origin (the cup) as confetti,
// each with its own speed and spin, in two waves, fall back under gravity and fade.
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class ConfettiBurst : public Component {
 public:
  float speed = 27.0f;      // world units per second of the fastest piece
  float spread = 38.0f;     // degrees either side of straight up
  float gravity = 18.0f;    // world units per second squared
  float drag = 0.6f;        // share of speed lost per second
  float seconds = 2.4f;     // from the burst until the last piece has faded
  float secondWave = 0.3f;  // a third of the pieces burst again this much later
  int seed = 7;

  void OnEnable() override;
  void Update() override;

 private:
  struct Piece {
    Vec2 velocity;
    float spin = 0;  // degrees per second
    float scale = 1;
    float delay = 0;  // seconds before it leaves the cup
  };
  std::vector<Piece> pieces_;
  float elapsed_ = 0;
};

}  // namespace pf
