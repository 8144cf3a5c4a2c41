#pragma once
#include "engine/engine.hpp"

namespace pf {

// The menu hopper's door once the rope that first held it is gone: closed when the player
// comes back to the menu, so that the ball set waits in the hopper as it did at launch, and
// swung open on Play. It turns about its own position (the hinge) and carries the collider.
class MenuFlap : public Component {
 public:
  float openAngle = -95;   // degrees when open
  float swingSeconds = 0.35f;

  void Close();
  void Open();
  void FixedUpdate() override;
  void Update() override;
  bool closed() const { return target_ == 0 && angle_ == 0; }

 private:
  // Swings through the frames of the game's clock up to now (the physics meets the door as at
  // the game's own frame rate); `show` turns it on as far as the game time is into the next.
  void swing(bool show);
  float angleAt(float t) const;
  float angle_ = 0, target_ = 0, from_ = 0, t_ = 0;
  ClockFrames clock_;
};

}  // namespace pf
