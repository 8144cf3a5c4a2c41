#pragma once
// Triangles drawn straight into a 32-bit pixel buffer on the CPU: what the software backend
// draws into its own offscreen target. SDL's software renderer blends each translucent
// triangle through a scratch surface of its bounding box and samples a texture at the nearest
// texel of the whole picture, so a sprite shrunk and turned (a rolling ball) gets a ragged
// edge. Here each triangle is filled row by row over its own span, its colours interpolated and
// blended in one pass, and a texture is sampled bilinearly from the level of its mip chain
// nearest the drawn size.
#include <cstdint>
#include <vector>

#include "engine/render/backend.hpp"

namespace pf::soft {

// The pixels drawn into: `pitch` bytes a row, one 32-bit pixel of the four channels at the
// given bit shifts. Only [x0, x1) x [y0, y1) is drawn (the clip); vertices are offset by
// (offsetX, offsetY) first (the viewport's corner).
struct Target {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int rShift = 0, gShift = 8, bShift = 16, aShift = 24;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float offsetX = 0, offsetY = 0;
};

// RGBA bytes, rows of `pitch` bytes.
struct Image {
  const uint8_t* rgba = nullptr;
  int w = 0, h = 0, pitch = 0;
};

// Triangles of `v` (three vertices each, or by `idx` when it is not null), blended over the
// target (straight alpha, as SDL's blend mode). Pixels whose centre is inside are drawn; a
// pixel on an edge two triangles share is drawn by exactly one of them.
void FillTriangles(const Target& t, const RenderVertex* v, int count, const int* idx, int n);
// The same, textured: each pixel is the image's colour at (u, v), bilinear, times the vertex
// colour. The caller picks the image's mip level for the size drawn (TexelsPerPixel).
void TextureTriangles(const Target& t, const RenderVertex* v, int count, const int* idx, int n, const Image& im);
// The rectangle [x, x + w) x [y, y + h) (target pixels before the offset) of one colour
// (0..255 channels) blended over the target as SDL's blended rectangle fill computes it: the
// colour times its alpha plus each channel times (255 - alpha), each share cut to whole
// values; a target channel without alpha in its format (the spare byte) is left 0.
void BlendRect(const Target& t, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
               bool targetHasAlpha);
// Texels per output pixel across the triangles (the square root of the texture area over the
// pixel area), for a w x h texture: what picks the mip level.
float TexelsPerPixel(const RenderVertex* v, int count, const int* idx, int n, int w, int h);
// `src` (w x h RGBA, rows of `pitch` bytes) halved into `out` ((w+1)/2 x (h+1)/2), each texel
// the alpha-weighted mean of its two-by-two block, so that transparent texels do not darken
// the edges.
void Halve(const uint8_t* src, int w, int h, int pitch, std::vector<uint8_t>& out);

}  // namespace pf::soft
