/*
 * Fits a sprite to the camera's view once at start, and fades a liquid's fill colour back and
 * forth frame by frame.
 */
#include "pieces/visual_helpers.hpp"

#include "engine/physics/liquid.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace pf {

PF_REGISTER_COMPONENT(SpriteScaler, [](auto&) {});
PF_REGISTER_COMPONENT(AlphaChannelPicker, [](auto& t) {
  t.field("WSpawner", &AlphaChannelPicker::WSpawner);
  t.field("color", &AlphaChannelPicker::color);
  t.field("wise", &AlphaChannelPicker::wise);
});
PF_REGISTER_COMPONENT(makeVisible, [](auto&) {});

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
  // The view is h units high and h / H * W wide. An orthographicSize of 5 on a 1080x1920 screen
  // gives 5.625 by 10, so a 2 by 2 sprite is scaled by 2.8125 and 5.
  float x = ((h / H) * W) / s.x;
  float y = h / s.y;
  transform().localScale = {x, y, 1};
}

void AlphaChannelPicker::Update() {
  Color c = WSpawner->GetFillColor();
  float a = c.a + static_cast<float>(wise) * 0.01f;
  color = {c.r, c.g, c.b, a};
  // The flip affects the next frame's step; this frame's value is still written below.
  if (a >= 1 || a <= 0) wise = -wise;
  WSpawner->SetFillColor({c.r, c.g, c.b, a});
}

}  // namespace pf
