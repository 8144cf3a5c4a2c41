#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_value.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/backend.hpp"

namespace pf {

// A picture made from a recipe in content (sprites/*.json), rasterised once when first drawn.
struct Sprite {
  std::string name;
  float width = 1, height = 1;  // world units at scale 1
  Vec2 pivot{0.5f, 0.5f};       // 0..1 within the picture, (0.5, 0.5) = centre
  JsonValue recipe;             // the content's recipe, kept for rasterising
  // Filled on first use by the rasteriser / renderer. A recipe's pixels are let go once a
  // texture holds them; their size, density and version stay, so that another texture cache
  // makes the same pixels again.
  int pixelWidth = 0, pixelHeight = 0;
  std::vector<uint8_t> rgba;
  float pixelsPerUnit = 0;     // the density they were rasterised at
  uint64_t pixelsVersion = 0;  // changes whenever they are made at another density or anew
  TextureId texture = 0;
};

// Every sprite of the content by name.
namespace SpriteLibrary {
const Sprite* Find(const std::string& name);
// Adds or replaces a sprite from its recipe (ContentError through ctx on a bad recipe).
const Sprite* Add(const std::string& name, const json& recipe, LoadContext& ctx);
std::vector<const Sprite*> All();
void Clear();
}  // namespace SpriteLibrary

// A sprite field: content names the sprite; empty means none.
struct SpriteRef {
  const Sprite* sprite = nullptr;
  explicit operator bool() const { return sprite != nullptr; }
  const Sprite* operator->() const { return sprite; }
  bool operator==(const SpriteRef&) const = default;
};

template <>
struct FieldTraits<SpriteRef> {
  static void load(const json& j, SpriteRef& v, LoadContext& ctx);
  static json dump(const SpriteRef& v);
  static void dumpTo(const SpriteRef& v, json& out);
};

}  // namespace pf
