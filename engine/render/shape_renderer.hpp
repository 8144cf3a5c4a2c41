#pragma once
#include <string>
#include <vector>

#include "engine/render/render_context.hpp"

namespace pf {

// Flat shapes drawn from points in the object's local space: filled polygons (concave
// allowed), tubes (thick lines shaded to look round, with rims at their ends), plain
// polylines and circles. Edges are anti-aliased with a one-pixel feather.
class ShapeRenderer : public Renderer {
 public:
  std::string kind = "polygon";  // "polygon" | "tube" | "polyline" | "circle"
  std::vector<Vec2> points;      // local; a circle's centre is points[0] (else the origin)
  float width = 0.5f;            // tube and polyline
  float radius = 0.5f;           // circle
  Color color{1, 1, 1, 1};
  Color color2{0.35f, 0.35f, 0.4f, 1};  // tube: the shade at its walls
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;

  Bounds bounds() const override;
  void Draw(RenderContext& ctx) const override;

 private:
  const std::vector<int>& triangles() const;
  // Triangulation of `points`, kept until the points change.
  mutable std::vector<Vec2> cachedFor_;
  mutable std::vector<int> cachedTriangles_;
};

// Ear-clipping triangulation of a simple polygon (either winding, concave allowed):
// indices into `points`, three per triangle. Degenerate input gives fewer triangles, never
// a hang.
std::vector<int> TriangulatePolygon(const std::vector<Vec2>& points);

}  // namespace pf
