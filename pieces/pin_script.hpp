#pragma once
#include <vector>

#include "engine/engine.hpp"
#include "engine/render/sprite.hpp"

namespace pf {

class SpriteRenderer;

enum class Direction : int { horizontal = 0, vertical = 1 };
template <>
struct EnumNames<Direction> {
  static constexpr const char* const list[] = {"horizontal", "vertical"};
  static constexpr const char* const* names = list;
  static constexpr int count = 2;
};

// A bar that slides out along its axis once tapped, wearing the chosen pin head.
class PinScript : public Component {
 public:
  std::vector<SpriteRef> pinHeads;
  Link<SpriteRenderer> thisPinHead;
  Direction pinDirection = Direction::horizontal;
  float movementDistance = 0;
  float movementSpeed = 0;
  bool startMovement = false;
  Vec2 targetPosition;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void ChangePinHeads();

 private:
  // Slides the pin through the frames of the game's clock up to now; `show` puts it between
  // two of them as far as the game time is past the last (what is drawn, not what the
  // physics meets).
  void slide(bool show);
  ClockFrames clock_;
  Vec2 at_;  // the pose after the last clock frame slid
};

}  // namespace pf
