#pragma once
// The completion effect: its children burst up from the effect's origin (the cup) as confetti,
// each with its own speed and spin, fall back under gravity and fade.
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class ConfettiBurst : public Component {
 public:
  float speed = 16.0f;      // world units per second of the fastest piece
  float spread = 55.0f;     // degrees either side of straight up
  float gravity = 18.0f;    // world units per second squared
  float drag = 0.6f;        // share of speed lost per second
  float seconds = 2.2f;     // from the burst until the last piece has faded
  int seed = 7;

  void OnEnable() override;
  void Update() override;

 private:
  struct Piece {
    Vec2 velocity;
    float spin = 0;  // degrees per second
    float scale = 1;
  };
  std::vector<Piece> pieces_;
  float elapsed_ = 0;
};

}  // namespace pf
