#pragma once
// How a pin answers a tap: its head dips as if pressed and a warm halo flashes round it.
#include "engine/engine.hpp"

namespace pf {

class PinScript;
class SpriteRenderer;

class PinTouchLook : public Component {
 public:
  Link<PinScript> pin;
  Link<SpriteRenderer> head;     // drawn smaller for the pressed look (its collider stays)
  Link<SpriteRenderer> glow;     // the halo, hidden at rest
  float pressSeconds = 0.22f;    // down and back up
  float pressDepth = 0.22f;      // share of the head's size lost at the deepest point
  float glowSeconds = 0.4f;
  float glowGrowth = 0.8f;       // the halo grows by this share of its size as it fades
  float tapRadius = 1.2f;        // world units round the head that a tap may land in

  void Start() override;
  void Update() override;

  // The active pin whose head is nearest `world` within its tap radius, if any.
  static PinTouchLook* Nearest(Vec2 world);

 private:
  bool wasMoving_ = false;
  float elapsed_ = -1;  // seconds since the tap; negative at rest
  Vec2 headSize_{0, 0};
  Vec3 glowScale_{1, 1, 1};
};

}  // namespace pf
