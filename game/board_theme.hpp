#pragma once
#include <string>

#include "engine/engine.hpp"
#include "engine/render/sprite.hpp"

namespace pf {

// One theme: what it looks like (content only).
class BoardTheme : public Component {
 public:
  std::string material = "metal";    // the walls': "metal", "wood" or "glass"
  Color wallColor{0.6f, 0.65f, 0.75f, 1}, wallColor2{0.35f, 0.4f, 0.5f, 1}, wallEdge{0.15f, 0.18f, 0.25f, 1};
  Color pipeColor{0.62f, 0.72f, 0.85f, 1}, pipeColor2{0.3f, 0.42f, 0.58f, 1}, pipeEdge{0.18f, 0.23f, 0.34f, 1};
  Color nightShade{0.6f, 0.62f, 0.8f, 1};  // walls and pipes are multiplied by it at night
  SpriteRef backdropDay, backdropNight;  // whole opaque pictures of the view
  // The top of each backdrop's sky: the camera's background takes it, so that a window taller
  // (or wider) than the game's 9:16 fills its letterbox bars with the sky, not black.
  Color skyDay{0.62f, 0.8f, 0.95f, 1}, skyNight{0.06f, 0.08f, 0.2f, 1};
  Color groundDay{0.56f, 0.86f, 0.65f, 1}, groundNight{0.16f, 0.13f, 0.35f, 1};  // its far silhouette: the bar under it
};

}  // namespace pf
