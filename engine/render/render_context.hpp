#pragma once
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/backend.hpp"

namespace pf {

struct Sprite;

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center;
  Vec3 size;
  Vec3 extents() const { return size * 0.5f; }
  Vec3 min() const { return center - extents(); }
  Vec3 max() const { return center + extents(); }
  bool Contains(Vec2 p) const {
    Vec3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y;
  }
  bool Intersects2D(const Bounds& o) const {
    Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && c.x <= b.x && a.y <= d.y && c.y <= b.y;
  }
  static Bounds FromPoints(const Vec2* p, int n, float z);
};

// Textures of sprites on one backend. Sprites are rasterised on first use at the pixel
// density the view needs, and again (finer) when a later draw needs much more.
class TextureCache {
 public:
  explicit TextureCache(RenderBackend& backend);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  // 0 when the sprite has no pixels (nothing to draw).
  TextureId Get(const Sprite& sprite, float pixelsPerUnit);
  RenderBackend& backend() { return backend_; }
  // Lets go of a recipe sprite's pixels and of its texture in every cache; the next draw
  // rasterises it again. For big pictures shown for a while (a theme's backdrop).
  static void Release(const Sprite& sprite);

 private:
  struct Entry {
    TextureId tex = 0;
    const uint8_t* data = nullptr;  // pixels given as such (no recipe) it was made from
    uint64_t version = 0;           // of a recipe's pixels it holds
    int w = 0, h = 0;
  };
  RenderBackend& backend_;
  std::unordered_map<const Sprite*, Entry> entries_;
};

// A rectangle of output pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// What a world renderer needs to draw one frame: the backend, the textures and the
// world-to-pixel mapping of the main camera.
struct RenderContext {
  RenderBackend& backend;
  TextureCache& textures;
  Vec2 camera;              // world centre of the view
  float scaleX, scaleY;     // output pixels per world unit
  float width, height;      // output size in pixels
  Bounds view;              // the visible world
  std::vector<PixelRect> masks;  // areas covered by active sprite masks

  Vec2 ToPixel(Vec2 w) const {
    return {(w.x - camera.x) * scaleX + width * 0.5f, height * 0.5f - (w.y - camera.y) * scaleY};
  }
  PixelRect ToPixelRect(const Bounds& b) const;
};

// Base of the world renderers (sprites and shapes): drawn by sorting order, then by creation.
class Renderer : public Component {
 public:
  int sortingOrder = 0;
  virtual Bounds bounds() const = 0;
  virtual void Draw(RenderContext& ctx) const = 0;
  // A shadow cast behind the renderers of the same sorting order; false when it casts none.
  virtual bool DrawShadow(RenderContext&) const { return false; }
};

}  // namespace pf
