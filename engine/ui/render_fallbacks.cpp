// Weak stand-ins for the sprite asset functions the UI calls, so this folder links on its
// own until the sprite library and rasteriser land; their real definitions override these.
#include "engine/render/raster.hpp"
#include "engine/render/sprite.hpp"

namespace pf {

[[gnu::weak]] void FieldTraits<SpriteRef>::load(const json& j, SpriteRef& v, LoadContext& ctx) {
  v.sprite = nullptr;
  if (!j.is_null() && !(j.is_string() && j.get<std::string>().empty()))
    ctx.fail("sprites are not available in this build");
}

[[gnu::weak]] void EnsureRasterized(Sprite&, float) {}

}  // namespace pf
