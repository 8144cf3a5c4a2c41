/*
 * Registers the camera's loadable fields, finds the scene's active camera and converts points
 * between screen pixels and world units. Both conversions pass through a fraction of the screen,
 * offset by 0.5 so that the transform's position falls at the centre.
 */
#include "engine/render/camera.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/screen.hpp"

namespace pf {

PF_REGISTER_COMPONENT(Camera, [](auto& t) {
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("backgroundColor", &Camera::backgroundColor);
  t.validate([](const Camera& c, LoadContext& ctx) {
    // Written as a negation so that NaN is rejected too.
    if (!(c.orthographicSize > 0)) {
      ctx.jsonPath += "/orthographicSize";
      ctx.fail("orthographicSize must be greater than 0");
    }
  });
});

Camera* Camera::main() {
  Scene* s = Scene::Current();
  if (!s) return nullptr;
  for (Component* c : s->liveComponents())
    if (auto* cam = ComponentCast<Camera>(c); cam && cam->gameObject() && cam->isActiveAndEnabled() &&
                                              !cam->gameObject()->isDestroyed())
      return cam;
  return nullptr;
}

float Camera::aspect() const {
  return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

// With orthographicSize 5 on a 200 by 100 screen, h is 10 and w is 20, so x = 150 lands (0.75 -
// 0.5) * 20 = 5 units right of the centre.
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  Vec3 c = transform().position();
  float h = 2 * orthographicSize, w = h * aspect();
  float W = static_cast<float>(Screen::width > 0 ? Screen::width : 1);
  float H = static_cast<float>(Screen::height > 0 ? Screen::height : 1);
  return {c.x + (screen.x / W - 0.5f) * w, c.y + (screen.y / H - 0.5f) * h, c.z + screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 c = transform().position();
  float h = 2 * orthographicSize, w = h * aspect();
  float W = static_cast<float>(Screen::width), H = static_cast<float>(Screen::height);
  return {((world.x - c.x) / w + 0.5f) * W, ((world.y - c.y) / h + 0.5f) * H, world.z - c.z};
}

}  // namespace pf
