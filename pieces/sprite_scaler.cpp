#include "pieces/sprite_scaler.hpp"

#include <stdexcept>

#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace pf {

PF_REGISTER_COMPONENT(SpriteScaler, [](auto&) {});

void SpriteScaler::Start() {
  auto* sr = GetComponent<SpriteRenderer>();
  if (!sr) return;
  Vec2 s = sr->drawSize();
  // A renderer with nothing to draw has no size to stretch; scaling by 1/0 would hide it.
  if (!(s.x > 0) || !(s.y > 0)) return;
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  float h = 2 * cam->orthographicSize;
  float H = static_cast<float>(Screen::height), W = static_cast<float>(Screen::width);
  float x = ((h / H) * W) / s.x;
  float y = h / s.y;
  transform().localScale = {x, y, 1};
}

}  // namespace pf
