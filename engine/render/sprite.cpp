/*
 * Keeps the sprites by name in a map that belongs to the current engine context, and turns content
 * recipes and sprite fields into pointers to its entries. A "sprites" asset reaches Add through
 * the loader registered during static initialisation; Add stores the size, pivot and recipe but
 * makes no pixels. A sprite field is looked up with Find while its component loads, so the sprite
 * must have been added by then.
 */
#include "engine/render/sprite.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

#include "engine/content/content.hpp"
#include "engine/core/context.hpp"
#include "engine/render/raster.hpp"

namespace pf {
namespace {

// Sprites live behind stable pointers: SpriteRefs in loaded components keep them.
struct LoadedSprites {
  std::map<std::string, std::unique_ptr<Sprite>> byName;
};
std::map<std::string, std::unique_ptr<Sprite>>& Sprites() { return EngineContext::Current().shared<LoadedSprites>().byName; }

const bool kRegistered = [] {
  ContentLibrary::RegisterAssetKind("sprites", [](const std::string& name, const json& recipe, LoadContext& ctx) {
    SpriteLibrary::Add(name, recipe, ctx);
  });
  return true;
}();

}  // namespace

namespace SpriteLibrary {

const Sprite* Find(const std::string& name) {
  auto it = Sprites().find(name);
  return it == Sprites().end() ? nullptr : it->second.get();
}

const Sprite* Add(const std::string& name, const json& recipe, LoadContext& ctx) {
  if (name.empty()) ctx.fail("a sprite needs a name");
  RecipeInfo info = CheckRecipe(recipe, ctx);  // throws before anything is replaced
  auto& slot = Sprites()[name];
  if (!slot) slot = std::make_unique<Sprite>();
  // Replacing in place keeps existing references valid; the pixels are made again on next use.
  *slot = Sprite{};
  slot->name = name;
  slot->width = info.width;
  slot->height = info.height;
  slot->pivot = info.pivot;
  slot->recipe = ContentLibrary::KeepRecipe(recipe, ctx);
  return slot.get();
}

// In name order, as the map iterates.
std::vector<const Sprite*> All() {
  std::vector<const Sprite*> out;
  out.reserve(Sprites().size());
  for (auto& [name, sprite] : Sprites()) out.push_back(sprite.get());
  return out;
}

// Destroys the sprites themselves, so pointers from Find, Add or All, and the SpriteRefs holding
// them, dangle afterwards.
void Clear() { Sprites().clear(); }

}  // namespace SpriteLibrary

json FieldTraits<SpriteRef>::dump(const SpriteRef& v) { return v.sprite ? json(v.sprite->name) : json(nullptr); }
void FieldTraits<SpriteRef>::dumpTo(const SpriteRef& v, json& out) { out = dump(v); }

void FieldTraits<SpriteRef>::load(const json& j, SpriteRef& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.sprite = nullptr;
    return;
  }
  if (!j.is_string()) detail::wrongType(ctx, "a sprite name or null", j);
  const std::string name = j.get<std::string>();
  // An empty name means no sprite, just as null does; dump writes either one back as null.
  if (name.empty()) {
    v.sprite = nullptr;
    return;
  }
  const Sprite* s = SpriteLibrary::Find(name);
  if (!s) ctx.fail("unknown sprite '" + name + "'");
  v.sprite = s;
}

}  // namespace pf
