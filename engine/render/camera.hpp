#pragma once
#include "engine/core/object.hpp"

namespace pf {

// An orthographic camera looking down the z axis. Its transform gives the centre of the
// view; rotation is not applied (the game's camera never turns).
class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view height in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // A window taller than the view fills its letterbox bars with the background, the one under
  // the view with this (set at run time, by the board themes: the ground of the backdrop).
  Color barBelowColor{0.19f, 0.30f, 0.47f, 1};

  // The first active, enabled camera of the current scene, or nullptr.
  static Camera* main();

  float aspect() const;  // Screen::width / Screen::height
  // Screen coordinates (pixels, origin bottom left; z = distance in front of the camera)
  // to world coordinates and back.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
};

}  // namespace pf
