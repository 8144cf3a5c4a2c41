#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/render/sprite.hpp"

namespace pf {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom
};

// What a sprite needs from its recipe once the recipe is known to be sound.
struct RecipeInfo {
  float width = 1, height = 1;  // world units
  Vec2 pivot{0.5f, 0.5f};
};

// Checks a whole recipe (keys, shapes, colours, numbers); ContentError through ctx on a fault,
// with ctx.jsonPath pointing at the offending value.
RecipeInfo CheckRecipe(const json& recipe, LoadContext& ctx);

// The longest side a rasterised picture may have; larger sprites get fewer pixels per unit.
constexpr int kMaxRasterSide = 2048;

// Draws a sprite recipe into pixels, anti-aliased. Pure CPU work, no SDL.
// Throws ContentError on a bad recipe, std::invalid_argument on a bad pixelsPerUnit.
Image Rasterize(const json& recipe, float pixelsPerUnit);
// Fills the sprite's pixels once (the renderer then makes its texture).
void EnsureRasterized(Sprite& sprite, float pixelsPerUnit = 100);

}  // namespace pf
