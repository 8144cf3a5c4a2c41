/*
 * Works out where UI objects stand on the screen. ResolveFrame climbs to the nearest canvas, whose
 * frame has only a uniform scale, and on the way back ChildFrame adds each level's rectangle and
 * transform. A frame maps local units straight to screen pixels, so it can be used without its
 * parents.
 */
#include "engine/ui/layout.hpp"

#include <algorithm>

namespace pf::ui {

NodeFrame CanvasFrame(const Canvas& canvas) {
  float s = canvas.scaleFactor();
  return {canvas.rect(), Affine::Scale(s, s)};
}

NodeFrame ChildFrame(const NodeFrame& parent, const GameObject& child) {
  if (auto* c = child.GetComponent<Canvas>()) return CanvasFrame(*c);
  auto* rt = child.GetComponent<RectTransform>();
  if (!rt) return parent;
  Rect r = rt->LocalRect(parent.rect);
  // Scale and rotation of the transform act about the pivot, as the pressed look and the
  // tweens expect.
  Vec2 p{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y};
  const Transform& t = child.transform;
  // Read from the right: pivot to the origin, scale, rotate, then back, which leaves the pivot
  // point where it was.
  Affine local = Affine::Translate(p.x, p.y) * Affine::Rotate(t.localRotation) *
                 Affine::Scale(t.localScale.x, t.localScale.y) * Affine::Translate(-p.x, -p.y);
  return {r, parent.toScreen * local};
}

bool ResolveFrame(const GameObject* obj, NodeFrame& out) {
  if (!obj) return false;
  if (auto* c = obj->GetComponent<Canvas>()) {
    out = CanvasFrame(*c);
    return true;
  }
  NodeFrame parent;
  if (!ResolveFrame(obj->parent(), parent)) return false;
  out = ChildFrame(parent, *obj);
  return true;
}

Rect BoundingBox(const Rect& r, const Affine& m) {
  // Under rotation any corner can be an extreme, so two opposite ones would not do.
  Vec2 pts[4] = {m({r.x, r.y}), m({r.x + r.width, r.y}), m({r.x + r.width, r.y + r.height}),
                 m({r.x, r.y + r.height})};
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (auto& p : pts) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace pf::ui
