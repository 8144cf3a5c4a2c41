#pragma once
// Shared by the physics sources only: Box2D is visible here.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"

namespace pf::phys {

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

// Bit equality: a NaN pose compares equal to itself, so a bad value is reported once, not
// every step.
inline bool same(float a, float b) {
  uint32_t x, y;  // memcpy rather than std::bit_cast, which the browser's C++ library lacks
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}
inline bool same(Vec2 a, Vec2 b) { return same(a.x, b.x) && same(a.y, b.y); }
inline bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

inline Vec2 rotateDeg(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// World position, rotation (degrees) and lossy scale of an object, in one walk up.
struct Pose {
  Vec2 pos;
  float rot = 0;
  Vec2 scale{1, 1};
};
inline Pose WorldPose(const GameObject* o) {
  const Transform& t = o->transform;
  Pose p{t.localPosition.xy(), t.localRotation, {t.localScale.x, t.localScale.y}};
  for (const GameObject* a = o->parent(); a; a = a->parent()) {
    const Transform& at = a->transform;
    p.pos = rotateDeg({p.pos.x * at.localScale.x, p.pos.y * at.localScale.y}, at.localRotation) +
            at.localPosition.xy();
    p.rot += at.localRotation;
    p.scale = {p.scale.x * at.localScale.x, p.scale.y * at.localScale.y};
  }
  return p;
}

// Applies the local transforms from `o` up to (not including) `top` to a point of `o`.
inline Vec2 ChainPoint(const GameObject* o, const GameObject* top, Vec2 q) {
  for (const GameObject* a = o; a && a != top; a = a->parent()) {
    const Transform& t = a->transform;
    q = rotateDeg({q.x * t.localScale.x, q.y * t.localScale.y}, t.localRotation) + t.localPosition.xy();
  }
  return q;
}
// The same chain summed up as a pose, for change detection.
inline Pose ChainPose(const GameObject* o, const GameObject* top) {
  Pose p{ChainPoint(o, top, {0, 0}), 0, {1, 1}};
  for (const GameObject* a = o; a && a != top; a = a->parent()) {
    p.rot += a->transform.localRotation;
    p.scale = {p.scale.x * a->transform.localScale.x, p.scale.y * a->transform.localScale.y};
  }
  return p;
}

}  // namespace pf::phys

namespace pf {

// Collects a collider's shapes for its body: maps the collider's local points into the body's
// frame; bad shapes are logged and left out.
struct ShapeBuild {
  Collider2D* collider = nullptr;
  const GameObject* bodyObject = nullptr;
  Vec2 bodyScale{1, 1};   // lossy scale of the body's object
  float radiusScale = 1;  // how circles and edge radii scale: the larger lossy axis

  b2Vec2 map(Vec2 q) const {
    q = q + collider->offset();
    const GameObject* o = collider->gameObject();
    if (o != bodyObject) q = phys::ChainPoint(o, bodyObject, q);
    return {q.x * bodyScale.x, q.y * bodyScale.y};
  }
  void add(const b2CircleShape& s) { shapes.emplace_back(s); }
  void add(const b2PolygonShape& s) { shapes.emplace_back(s); }
  void add(const b2EdgeShape& s) { shapes.emplace_back(s); }
  void reject(const std::string& why) const;

  std::vector<std::variant<b2CircleShape, b2PolygonShape, b2EdgeShape>> shapes;
};

}  // namespace pf

namespace pf::phys {

// Whether Box2D accepts these points as one convex polygon (3..8 points, none welded, a real
// area and no near-collinear corner).
bool ConvexPieceOk(const b2Vec2* pts, int n);
// Splits a simple polygon into convex pieces of at most 8 points. False when it cannot.
bool Decompose(const std::vector<Vec2>& pts, std::vector<std::vector<Vec2>>& pieces);

}  // namespace pf::phys
