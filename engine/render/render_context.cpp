#include "engine/render/render_context.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/render/raster.hpp"
#include "engine/render/sprite.hpp"

namespace pf {

namespace {
// No texture is larger than a picture can be rasterised, or a sprite drawn stretched past that
// would be rasterised again in every frame.
constexpr int kMaxTextureSide = std::min(4096, kMaxRasterSide);
}

Bounds Bounds::FromPoints(const Vec2* p, int n, float z) {
  if (n <= 0) return {{0, 0, z}, {0, 0, 0}};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x);
    x1 = std::max(x1, p[i].x);
    y0 = std::min(y0, p[i].y);
    y1 = std::max(y1, p[i].y);
  }
  return {{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z}, {x1 - x0, y1 - y0, 0}};
}

PixelRect RenderContext::ToPixelRect(const Bounds& b) const {
  Vec3 lo = b.min(), hi = b.max();
  Vec2 a = ToPixel({lo.x, hi.y}), c = ToPixel({hi.x, lo.y});
  int x0 = static_cast<int>(std::floor(a.x)), y0 = static_cast<int>(std::floor(a.y));
  int x1 = static_cast<int>(std::ceil(c.x)), y1 = static_cast<int>(std::ceil(c.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
struct LiveTextureCaches {
  std::vector<TextureCache*> caches;
};
std::vector<TextureCache*>& LiveCaches() { return EngineContext::Current().shared<LiveTextureCaches>().caches; }
}  // namespace

TextureCache::TextureCache(RenderBackend& backend) : backend_(backend) { LiveCaches().push_back(this); }

TextureCache::~TextureCache() {
  auto& live = LiveCaches();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  for (auto& [s, e] : entries_)
    if (e.tex) backend_.DestroyTexture(e.tex);
}

void TextureCache::Release(const Sprite& constSprite) {
  for (TextureCache* c : LiveCaches()) {
    auto it = c->entries_.find(&constSprite);
    if (it == c->entries_.end()) continue;
    if (it->second.tex) c->backend_.DestroyTexture(it->second.tex);
    c->entries_.erase(it);
  }
  Sprite& s = const_cast<Sprite&>(constSprite);  // the library owns it; only its pixel cache goes
  if (s.recipe.is_null()) return;
  std::vector<uint8_t>().swap(s.rgba);
  s.pixelWidth = s.pixelHeight = 0;
  s.pixelsVersion = 0;
}

TextureId TextureCache::Get(const Sprite& constSprite, float pixelsPerUnit) {
  // The library owns its sprites; rasterising only fills their pixel cache.
  Sprite& s = const_cast<Sprite&>(constSprite);
  float side = std::max(s.width, s.height);
  if (side > 0 && pixelsPerUnit * side > kMaxTextureSide) pixelsPerUnit = kMaxTextureSide / side;
  // Round the density up to a power of two so that small zoom changes reuse the pixels.
  float ppu = std::exp2(std::ceil(std::log2(std::max(pixelsPerUnit, 1.0f))));
  if (side > 0 && ppu * side > kMaxTextureSide) ppu = kMaxTextureSide / side;
  const bool recipe = !s.recipe.is_null();
  if (recipe) {
    // The latest pixels' density (their size stays when the pixels themselves are let go).
    float have = s.height > 0 && s.pixelHeight > 0 ? s.pixelHeight / s.height : 0;
    if (have > 0 && pixelsPerUnit > have * 1.5f) {
      s.rgba.clear();
      s.pixelWidth = s.pixelHeight = 0;
    }
    // This cache's texture holds the latest pixels: nothing to make or upload.
    if (auto it = entries_.find(&constSprite); it != entries_.end() && it->second.tex && s.pixelWidth > 0 &&
                                               it->second.version == s.pixelsVersion)
      return it->second.tex;
    if (s.rgba.empty()) EnsureRasterized(s, s.pixelWidth > 0 ? s.pixelsPerUnit : ppu);
  }
  if (s.rgba.empty() || s.pixelWidth <= 0 || s.pixelHeight <= 0 ||
      s.rgba.size() < static_cast<size_t>(s.pixelWidth) * s.pixelHeight * 4)
    return 0;
  Entry& e = entries_[&constSprite];
  if (e.tex && (e.w != s.pixelWidth || e.h != s.pixelHeight)) {
    backend_.DestroyTexture(e.tex);
    e.tex = 0;
  }
  if (!e.tex) {
    e.tex = backend_.CreateTexture(s.pixelWidth, s.pixelHeight, s.rgba.data());
  } else if (recipe || e.data != s.rgba.data()) {
    backend_.UpdateTexture(e.tex, s.rgba.data());
  }
  e.data = s.rgba.data();
  e.version = s.pixelsVersion;
  e.w = s.pixelWidth;
  e.h = s.pixelHeight;
  // The texture holds a recipe's pixels now; the picture is made again only for another cache
  // or a finer density. Pixels given as such (no recipe) stay: there is nothing to make them from.
  if (recipe) {
    std::vector<uint8_t>().swap(s.rgba);
    e.data = nullptr;
  }
  return e.tex;
}

}  // namespace pf
