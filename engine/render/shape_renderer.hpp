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

  // The made look of polygons (walls, ledges): a material, bevelled edges lit from the upper
  // left, rounded corners, and a soft shadow cast onto what lies behind (of tubes too).
  // Lengths are local units; 0 turns each off.
  std::string material;          // "" (plain), "metal", "wood" or "glass": the marks on the face
  float bevel = 0;               // width of the lit and shaded band inside the edge
  float cornerRadius = 0;        // corners rounded (drawn only; the collider keeps its corners)
  Color highlightColor{1, 1, 1, 0.7f};  // the bevel on edges facing the light
  Color shadeColor{0, 0, 0, 0.45f};     // the bevel on edges facing away
  Vec2 shadowOffset{0, 0};
  float shadowBlur = 0;
  Color shadowColor{0, 0, 0, 0.3f};

  Bounds bounds() const override;
  void Draw(RenderContext& ctx) const override;
  bool DrawShadow(RenderContext& ctx) const override;

 private:
  bool made() const { return !material.empty() || bevel > 0 || cornerRadius > 0; }
  const std::vector<int>& triangles() const;
  // The outline drawn: `points` with rounded corners, kept until the points or radius change.
  const std::vector<Vec2>& outline() const;
  // Triangulation of outline(), kept until it changes.
  mutable std::vector<Vec2> cachedFor_;
  mutable float cachedRadius_ = -1;
  mutable std::vector<Vec2> cachedOutline_;
  mutable std::vector<int> cachedTriangles_;
};

// Ear-clipping triangulation of a simple polygon (either winding, concave allowed):
// indices into `points`, three per triangle. Degenerate input gives fewer triangles, never
// a hang.
std::vector<int> TriangulatePolygon(const std::vector<Vec2>& points);

}  // namespace pf
