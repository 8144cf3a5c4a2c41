#pragma once
#include "engine/core/registry.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/sprite.hpp"

namespace pf {

enum class SpriteMaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

template <>
struct EnumNames<SpriteMaskInteraction> {
  static constexpr const char* const values[] = {"None", "VisibleInsideMask", "VisibleOutsideMask"};
  static constexpr const char* const* names = values;
  static constexpr int count = 3;
};

// Draws a sprite at its object's transform, tinted, around the sprite's pivot.
class SpriteRenderer : public Renderer {
 public:
  SpriteRef sprite;
  Color color{1, 1, 1, 1};
  SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
  bool flipX = false, flipY = false;
  Vec2 size{0, 0};  // drawn size in world units at scale 1; [0, 0]: the sprite's own

  // The drawn size at scale 1.
  Vec2 drawSize() const;
  // World box of the drawn sprite (its size times the lossy scale, rotated, around the pivot);
  // a zero box at the object's position when there is no sprite.
  Bounds bounds() const override;
  void Draw(RenderContext& ctx) const override;

 private:
  // Corners in world space: top-left, top-right, bottom-right, bottom-left of the picture.
  void worldCorners(Vec2 out[4]) const;
};

// Limits the renderers set to VisibleInsideMask / VisibleOutsideMask. The area it covers is
// its sprite's box on screen (the sprite's alpha is not traced).
class SpriteMask : public Component {
 public:
  SpriteRef sprite;
  float alphaCutoff = 0.2f;
  Bounds bounds() const;
};

}  // namespace pf
