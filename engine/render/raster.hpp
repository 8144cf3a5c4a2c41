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

// Draws a sprite recipe into pixels, anti-aliased. Pure CPU work, no SDL.
Image Rasterize(const json& recipe, float pixelsPerUnit);
// Fills the sprite's pixels once (the renderer then makes its texture).
void EnsureRasterized(Sprite& sprite, float pixelsPerUnit = 100);

}  // namespace pf
