#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/math.hpp"

namespace pf {

using TextureId = uint32_t;  // 0: none

struct RenderVertex {
  float x, y;          // output pixels, origin top left
  Color color;         // multiplied with the texture
  float u = 0, v = 0;  // texture coordinates 0..1
};

// What the renderer draws with: an SDL renderer on a window, SDL's software renderer on an
// offscreen surface (board renders, screenshots without a window), or nothing (headless).
class RenderBackend {
 public:
  // Tells the watchers (RenderLayers::WatchBackends) that this backend is gone.
  virtual ~RenderBackend();
  virtual int width() const = 0;  // output size in pixels
  virtual int height() const = 0;
  // RGBA8, rows top to bottom, premultiplied alpha not assumed.
  virtual TextureId CreateTexture(int w, int h, const uint8_t* rgba) = 0;
  virtual void UpdateTexture(TextureId tex, const uint8_t* rgba) = 0;
  virtual void DestroyTexture(TextureId tex) = 0;
  // Triangles (three vertices each, or indexed), textured when `tex` is not 0.
  virtual void DrawTriangles(const RenderVertex* v, int count, const int* indices, int indexCount,
                             TextureId tex) = 0;
  // Clip to a rectangle of output pixels; w <= 0 clears it.
  virtual void SetClip(int x, int y, int w, int h) = 0;
  // A textured quad (corners in output pixels: top-left, top-right, bottom-right, bottom-left).
  void DrawQuad(const Vec2 corners[4], TextureId tex, Color tint, float u0 = 0, float v0 = 0,
                float u1 = 1, float v1 = 1);
};

// Passes drawn after the world sprites, in order: the UI canvas (100), immediate-mode boxes
// (200), overlays such as toasts and ads (300).
namespace RenderLayers {
using Draw = std::function<void(RenderBackend&)>;
int Add(int order, Draw draw);  // returns an id
void Remove(int id);
void DrawAll(RenderBackend& backend);
// `gone` runs with every backend as it is destroyed, so that a cache keyed by backend drops
// what it made there (a later backend may be allocated at the same address).
int WatchBackends(std::function<void(RenderBackend*)> gone);
void Unwatch(int id);
}  // namespace RenderLayers

}  // namespace pf
