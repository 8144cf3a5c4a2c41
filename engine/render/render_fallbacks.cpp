// Weak stand-ins for the sprite library and the rasteriser, which are built in parallel;
// the real definitions override these at link time. Delete this file once they have landed.
#include <map>
#include <memory>

#include "engine/render/raster.hpp"
#include "engine/render/sprite.hpp"

namespace pf {
namespace {
std::map<std::string, std::unique_ptr<Sprite>>& fallbackSprites() {
  static std::map<std::string, std::unique_ptr<Sprite>> s;
  return s;
}
}  // namespace

__attribute__((weak)) const Sprite* SpriteLibrary::Find(const std::string& name) {
  auto it = fallbackSprites().find(name);
  return it == fallbackSprites().end() ? nullptr : it->second.get();
}
__attribute__((weak)) const Sprite* SpriteLibrary::Add(const std::string& name, const json& recipe, LoadContext&) {
  auto s = std::make_unique<Sprite>();
  s->name = name;
  s->recipe = recipe;
  auto* raw = s.get();
  fallbackSprites()[name] = std::move(s);
  return raw;
}
__attribute__((weak)) std::vector<const Sprite*> SpriteLibrary::All() {
  std::vector<const Sprite*> out;
  for (auto& [n, s] : fallbackSprites()) out.push_back(s.get());
  return out;
}
__attribute__((weak)) void SpriteLibrary::Clear() { fallbackSprites().clear(); }

__attribute__((weak)) void FieldTraits<SpriteRef>::load(const json& j, SpriteRef& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.sprite = nullptr;
    return;
  }
  if (!j.is_string()) ctx.fail("expected a sprite name");
  v.sprite = SpriteLibrary::Find(j.get<std::string>());
  if (!v.sprite) ctx.fail("unknown sprite " + j.dump());
}

__attribute__((weak)) Image Rasterize(const json&, float) { return {}; }
__attribute__((weak)) void EnsureRasterized(Sprite&, float) {}

}  // namespace pf
