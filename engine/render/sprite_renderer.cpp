/*
 * Registers the sprite and mask components and draws a sprite as one textured quad. Draw works out
 * the pixel density the sprite needs, asks the context's texture cache for a texture of it, and
 * takes the four corners from pivot space through the transform to pixels. Masking does not cut
 * the quad: the same quad is drawn once for each clip rectangle, and the rectangles are kept
 * disjoint so that a translucent sprite is not blended twice. Bounds come from the same corner
 * computation, so the clip area matches what is drawn.
 */
#include "engine/render/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

PF_REGISTER_COMPONENT(SpriteRenderer, [](auto& t) {
  t.field("sprite", &SpriteRenderer::sprite);
  t.field("color", &SpriteRenderer::color);
  // sortingOrder is inherited, so its member pointer has the base class's type and needs the cast.
  t.field("sortingOrder", static_cast<int SpriteRenderer::*>(&SpriteRenderer::sortingOrder));
  t.field("maskInteraction", &SpriteRenderer::maskInteraction);
  t.field("flipX", &SpriteRenderer::flipX);
  t.field("flipY", &SpriteRenderer::flipY);
  t.field("size", &SpriteRenderer::size);
  t.validate([](const SpriteRenderer& r, LoadContext& ctx) {
    int m = static_cast<int>(r.maskInteraction);
    if (m < 0 || m > 2) {
      ctx.jsonPath += "/maskInteraction";
      ctx.fail("maskInteraction must be None, VisibleInsideMask or VisibleOutsideMask");
    }
    if (r.size.x < 0 || r.size.y < 0) {
      ctx.jsonPath += "/size";
      ctx.fail("size must not be negative");
    }
  });
});

PF_REGISTER_COMPONENT(SpriteMask, [](auto& t) {
  t.field("sprite", &SpriteMask::sprite);
  t.field("alphaCutoff", &SpriteMask::alphaCutoff);
});

namespace {

// Corners of a sprite's picture in its object's local space, pivot at the origin.
void localCorners(const Sprite& s, Vec2 size, bool flipX, bool flipY, Vec2 out[4]) {
  // A pivot of 0.25 and a width of 4 give x0 = -1 and x1 = 3; flipped they become 1 and -3, so the
  // picture's left edge lies to the right of the pivot.
  float x0 = -s.pivot.x * size.x, x1 = (1 - s.pivot.x) * size.x;
  float y0 = -s.pivot.y * size.y, y1 = (1 - s.pivot.y) * size.y;
  // Flipping mirrors the picture about the pivot.
  if (flipX) x0 = -x0, x1 = -x1;
  if (flipY) y0 = -y0, y1 = -y1;
  out[0] = {x0, y1};
  out[1] = {x1, y1};
  out[2] = {x1, y0};
  out[3] = {x0, y0};
}

Bounds spriteBounds(const Component& c, const Sprite* s, Vec2 size, bool flipX, bool flipY) {
  const Transform& t = c.transform();
  if (!s) {
    Vec3 p = t.position();
    return {p, {0, 0, 0}};
  }
  Vec2 local[4], world[4];
  localCorners(*s, size, flipX, flipY, local);
  for (int i = 0; i < 4; ++i) world[i] = t.TransformPoint(local[i]);
  return Bounds::FromPoints(world, 4, t.position().z);
}

PixelRect intersect(PixelRect a, PixelRect b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The parts of `r` outside `hole` (up to four rectangles).
void subtract(PixelRect r, PixelRect hole, std::vector<PixelRect>& out) {
  if (r.empty()) return;
  PixelRect h = intersect(r, hole);
  if (h.empty()) {
    out.push_back(r);
    return;
  }
  // Full-width strips above and below the hole, then the pieces left and right of it, with no
  // overlap. Taking (2, 3, 4, 4) out of (0, 0, 10, 10) leaves areas of 30, 30, 8 and 16, which is
  // 100 - 16.
  PixelRect parts[4] = {{r.x, r.y, r.w, h.y - r.y},
                        {r.x, h.y + h.h, r.w, r.y + r.h - (h.y + h.h)},
                        {r.x, h.y, h.x - r.x, h.h},
                        {h.x + h.w, h.y, r.x + r.w - (h.x + h.w), h.h}};
  for (auto& p : parts)
    if (!p.empty()) out.push_back(p);
}

}  // namespace

Vec2 SpriteRenderer::drawSize() const {
  // One positive component is enough to override the sprite's own size, so {2, 0} stays as it is
  // and Draw then skips it for its zero height.
  if (size.x > 0 || size.y > 0 || !sprite) return size;
  return {sprite->width, sprite->height};
}

void SpriteRenderer::worldCorners(Vec2 out[4]) const {
  Vec2 local[4];
  localCorners(*sprite.sprite, drawSize(), flipX, flipY, local);
  for (int i = 0; i < 4; ++i) out[i] = transform().TransformPoint(local[i]);
}

Bounds SpriteRenderer::bounds() const { return spriteBounds(*this, sprite.sprite, drawSize(), flipX, flipY); }

void SpriteRenderer::Draw(RenderContext& ctx) const {
  if (!sprite || color.a <= 0) return;
  const Sprite& s = *sprite.sprite;
  Vec2 ds = drawSize();
  if (ds.x <= 0 || ds.y <= 0 || s.width <= 0 || s.height <= 0) return;
  // Pixels per unit of the sprite's own size that keep it sharp at this zoom and scale.
  Vec2 ls = transform().lossyScale();
  // The more demanding axis wins. At 50 pixels per unit, scale 2 and a 1.5-unit sprite drawn 3
  // units wide, x asks for 50 * 2 * 3 / 1.5 = 200. A mirrored scale is negative, hence fabs.
  float ppu = std::max(ctx.scaleX * std::fabs(ls.x) * ds.x / s.width, ctx.scaleY * std::fabs(ls.y) * ds.y / s.height);
  TextureId tex = ctx.textures.Get(s, ppu);
  if (!tex) return;

  Vec2 world[4], px[4];
  worldCorners(world);
  for (int i = 0; i < 4; ++i) px[i] = ctx.ToPixel(world[i]);

  if (maskInteraction == SpriteMaskInteraction::None) {
    ctx.backend.DrawQuad(px, tex, color);
    return;
  }
  PixelRect self = ctx.ToPixelRect(bounds());
  std::vector<PixelRect> clips;
  if (maskInteraction == SpriteMaskInteraction::VisibleInsideMask) {
    // Where masks overlap, each pixel is drawn once.
    for (const PixelRect& m : ctx.masks) {
      // Masks over x 0..10 and 5..15 give the clips 0..10 and 10..15, the second having lost what
      // the first already covers.
      std::vector<PixelRect> pieces{intersect(self, m)};
      for (const PixelRect& done : clips) {
        std::vector<PixelRect> next;
        for (const PixelRect& r : pieces) subtract(r, done, next);
        pieces.swap(next);
      }
      for (const PixelRect& r : pieces)
        if (!r.empty()) clips.push_back(r);
    }
  } else {
    // With no masks the whole box stays, whereas VisibleInsideMask then draws nothing.
    clips.push_back(self);
    for (const PixelRect& m : ctx.masks) {
      std::vector<PixelRect> next;
      for (const PixelRect& r : clips) subtract(r, m, next);
      clips.swap(next);
    }
  }
  for (const PixelRect& r : clips) {
    ctx.backend.SetClip(r.x, r.y, r.w, r.h);
    ctx.backend.DrawQuad(px, tex, color);
  }
  // The clip is state of the backend, so the last piece's rectangle is replaced before another
  // renderer draws.
  ctx.backend.SetClip(0, 0, 0, 0);
}

Bounds SpriteMask::bounds() const { return spriteBounds(*this, sprite.sprite, sprite ? Vec2{sprite->width, sprite->height} : Vec2{}, false, false); }

}  // namespace pf
