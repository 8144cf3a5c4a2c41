/*
 * Turns a short shape description into a JSON array of component recipes, with the colliders first
 * and one ShapeRenderer last. ExpandShape picks the kind, and a ShapeReader bound to the JSON and
 * the LoadContext checks keys and numbers and points each fault at the key that caused it. Walls
 * and pipes have their geometry checked before anything is built from it, because the later steps
 * divide by segment lengths or expect a simple outline. Collider and renderer are made from the
 * same numbers, so what is drawn matches what is hit.
 */
#include "engine/content/shapes.hpp"
#include "engine/core/content_limits.hpp"

#include <cmath>
#include <initializer_list>
#include <string_view>

namespace pf {

namespace {

struct P {
  double x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
// Positive when b lies counterclockwise of a (y up), negative when clockwise, zero when they are
// parallel.
double cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double len(P a) { return std::hypot(a.x, a.y); }

// Reads the keys of one shape; faults go to the shape's path, or to the key's path below it.
class ShapeReader {
 public:
  // Holds references to the shape and the context, so both must outlive the reader. The path is
  // copied, because fail() overwrites the one in the context.
  ShapeReader(const json& shape, LoadContext& ctx) : shape_(shape), ctx_(ctx), base_(ctx.jsonPath) {}
  // Puts the caller's path back, also when a fault unwinds through here after fail() has extended
  // it.
  ~ShapeReader() { ctx_.jsonPath = base_; }

  [[noreturn]] void fail(const std::string& message, std::string_view key = {}) {
    ctx_.jsonPath = key.empty() ? base_ : base_ + "/" + std::string(key);
    ctx_.fail(message);
  }
  // A misspelled key is a fault rather than silently ignored, so a new optional key must be added
  // to its kind's list as well as to the copy() call.
  void onlyKeys(std::initializer_list<std::string_view> keys) {
    for (auto& [k, v] : shape_.items()) {
      bool ok = false;
      for (auto key : keys) ok = ok || k == key;
      if (!ok) fail("unknown shape key '" + k + "'", k);
    }
  }
  bool has(const char* key) const { return shape_.contains(key); }
  // The key serves only the fault's path, so nested values can pass one such as "points/2/0".
  double number(const json& j, const std::string& key) {
    if (!j.is_number()) fail(std::string("expected a number, got ") + j.type_name(), key);
    double d = j.get<double>();
    if (!std::isfinite(d)) fail("number is not finite", key);
    return d;
  }
  double number(const char* key) {
    // Must come before the lookup: operator[] on a const json object has undefined behaviour for a
    // missing key.
    if (!has(key)) fail(std::string("shape needs \"") + key + "\"");
    return number(shape_[key], key);
  }
  double positive(const char* key) {
    double d = number(key);
    // Zero is refused too; number() has already ruled out NaN and infinity.
    if (!(d > 0)) fail(std::string(key) + " must be greater than 0", key);
    return d;
  }
  std::vector<P> points(size_t atLeast) {
    if (!has("points") || !shape_["points"].is_array()) fail("shape needs \"points\": [[x, y], ...]", "points");
    std::vector<P> out;
    const json& a = shape_["points"];
    // Counted before the points are read and checked pair by pair.
    if (a.size() > kMaxShapePoints)
      fail("a shape has at most " + std::to_string(kMaxShapePoints) + " points, has " + std::to_string(a.size()), "points");
    for (size_t i = 0; i < a.size(); ++i) {
      std::string key = "points/" + std::to_string(i);
      if (!a[i].is_array() || a[i].size() != 2) fail("expected a point [x, y]", key);
      out.push_back({number(a[i][0], key + "/0"), number(a[i][1], key + "/1")});
    }
    if (out.size() < atLeast) fail("needs at least " + std::to_string(atLeast) + " points, has " + std::to_string(out.size()));
    return out;
  }
  // Copies the optional keys given into a component, unchanged: the field loaders check them.
  void copy(json& component, std::initializer_list<const char*> keys) const {
    // An absent key is left out of the component, not written as null.
    for (const char* k : keys)
      if (has(k)) component[k] = shape_[k];
  }

 private:
  const json& shape_;
  LoadContext& ctx_;
  std::string base_;
};

// Starts from an explicit array, so an empty list gives [] and not null.
json toJson(const std::vector<P>& pts) {
  json a = json::array();
  for (P p : pts) a.push_back(json::array({p.x, p.y}));
  return a;
}

// Tests only the bounding box, so the answer holds only when p is already known to be on the line
// through a and b. For a (0,0) and b (2,2), the point (2,0) passes although it is off the segment.
bool onSegment(P a, P b, P p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}
// Closed segments ab and cd share a point (crossing, touching or overlapping).
bool segmentsMeet(P a, P b, P c, P d) {
  // The signs tell on which side of one segment's line the other's ends lie. For (0,0)-(2,2)
  // against (0,2)-(2,0), d1 = -4, d2 = 4, d3 = 4 and d4 = -4: both pairs differ in sign, so they
  // cross.
  double d1 = cross(d - c, a - c), d2 = cross(d - c, b - c);
  double d3 = cross(b - a, c - a), d4 = cross(b - a, d - a);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  // A zero means an end lies on the other segment's line; the box test then decides whether it is
  // within the segment.
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) ||
         (d3 == 0 && onSegment(a, b, c)) || (d4 == 0 && onSegment(a, b, d));
}

constexpr double kMinLength = 1e-6;

void checkPolygon(const std::vector<P>& pts, ShapeReader& r) {
  size_t n = pts.size();
  // The index wraps, so the closing edge from the last point to the first is checked too.
  for (size_t i = 0; i < n; ++i)
    if (len(pts[(i + 1) % n] - pts[i]) < kMinLength)
      r.fail("points " + std::to_string(i) + " and " + std::to_string((i + 1) % n) + " are the same");
  // The shoelace sum is twice the signed area: a unit square gives 2 or -2 by winding, and abs
  // accepts both.
  double area = 0;
  for (size_t i = 0; i < n; ++i) area += cross(pts[i], pts[(i + 1) % n]);
  if (std::abs(area) < kMinLength) r.fail("the points lie on one line: the wall has no area");
  // Adjacent edges share a point, which segmentsMeet counts as meeting, so j starts two further
  // on. With four points only the pairs 0-2 and 1-3 are tested.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      if (segmentsMeet(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n]))
        r.fail("the wall outline crosses itself (edges " + std::to_string(i) + " and " + std::to_string(j) + ")");
    }
}

json wall(ShapeReader& r) {
  r.onlyKeys({"kind", "points", "color", "outlineColor", "outlineWidth", "sortingOrder", "isTrigger", "friction",
              "bounciness"});
  auto pts = r.points(3);
  checkPolygon(pts, r);
  json collider = {{"type", "PolygonCollider2D"}, {"points", toJson(pts)}};
  r.copy(collider, {"isTrigger", "friction", "bounciness"});
  json renderer = {{"type", "ShapeRenderer"}, {"kind", "polygon"}, {"points", toJson(pts)}};
  r.copy(renderer, {"color", "outlineColor", "outlineWidth", "sortingOrder"});
  return json::array({collider, renderer});
}

// The centre line offset sideways by `d` (left of the direction of travel when positive),
// with mitred joints so that both walls keep the same clearance round a bend.
std::vector<P> offsetLine(const std::vector<P>& c, double d) {
  // The segment's direction turned 90 degrees counterclockwise at unit length: (2,0) gives (0,1).
  // A zero-length segment would divide by zero, so pipe() refuses those first.
  auto normal = [&](size_t seg) {
    P t = c[seg + 1] - c[seg];
    double l = len(t);
    return P{-t.y / l, t.x / l};
  };
  std::vector<P> out;
  for (size_t i = 0; i < c.size(); ++i) {
    P n;
    double scale = d;
    // The ends have one neighbouring segment and use its normal unscaled. This needs at least two
    // points.
    if (i == 0) n = normal(0);
    else if (i == c.size() - 1) n = normal(i - 1);
    else {
      // The joint moves along the bisector of both normals, further than d so that it stays d from
      // each segment. For (0,0), (1,0), (1,1) and d = 0.5 the scale is about 0.707 and the corner
      // lands on (0.5, 0.5). A full reversal would make the bisector zero; pipe() rules that out.
      P a = normal(i - 1), b = normal(i);
      P m{a.x + b.x, a.y + b.y};
      double l = len(m);
      n = {m.x / l, m.y / l};
      scale = d / (n.x * a.x + n.y * a.y);
    }
    out.push_back({c[i].x + n.x * scale, c[i].y + n.y * scale});
  }
  return out;
}

json pipe(ShapeReader& r) {
  // The renderer's outlineWidth is set through "wall" here, so "outlineWidth" itself is refused.
  r.onlyKeys({"kind", "points", "width", "wall", "color", "color2", "outlineColor", "sortingOrder", "friction",
              "bounciness"});
  auto pts = r.points(2);
  double width = r.positive("width");
  // The default applies only when the key is absent; an explicit 0 is a fault.
  double wallThickness = r.has("wall") ? r.positive("wall") : 0.15;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (len(pts[i + 1] - pts[i]) < kMinLength)
      r.fail("points " + std::to_string(i) + " and " + std::to_string(i + 1) + " are the same");
  // A bend sharper than 150 degrees would stretch the mitre far beyond the pipe.
  const double kMinMitreCos = std::cos(75.0 * 3.14159265358979323846 / 180.0);
  // Only inner points have a turn, so a two-point pipe skips this. A right-angle bend has cosine 0
  // and passes; the limit is about -0.866.
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    P a = pts[i] - pts[i - 1], b = pts[i + 1] - pts[i];
    double cosTurn = (a.x * b.x + a.y * b.y) / (len(a) * len(b));
    // cos(half the turn) is the mitre's cosine; cos(turn) = 2cos²(half) - 1.
    if (cosTurn < 2 * kMinMitreCos * kMinMitreCos - 1)
      r.fail("the pipe turns back too sharply at point " + std::to_string(i));
  }
  json result = json::array();
  // Left edge first, then right: a width of 2 offsets the centre line by 1 and -1. The two edges
  // are not joined, so the pipe's ends stay open.
  for (double side : {0.5, -0.5}) {
    json edge = {{"type", "EdgeCollider2D"}, {"points", toJson(offsetLine(pts, side * width))}};
    r.copy(edge, {"friction", "bounciness"});
    result.push_back(edge);
  }
  // The walls are drawn outside the edges, so what is drawn is what the balls meet.
  json renderer = {{"type", "ShapeRenderer"}, {"kind", "tube"}, {"points", toJson(pts)},
                   {"width", width}, {"outlineWidth", wallThickness}};
  r.copy(renderer, {"color", "color2", "outlineColor", "sortingOrder"});
  result.push_back(renderer);
  return result;
}

}  // namespace

json ExpandShape(const json& shape, LoadContext& ctx) {
  // Made before the type check so that even a non-object shape is reported through it.
  ShapeReader r(shape, ctx);
  if (!shape.is_object()) r.fail("expected a shape {\"kind\": ..., ...}");
  if (!shape.contains("kind") || !shape["kind"].is_string())
    r.fail("shape needs \"kind\": \"wall\", \"pipe\", \"box\" or \"circle\"");
  std::string kind = shape["kind"].get<std::string>();
  if (kind == "wall") return wall(r);
  if (kind == "pipe") return pipe(r);
  if (kind == "box") {
    r.onlyKeys({"kind", "size", "color", "outlineColor", "outlineWidth", "sortingOrder", "isTrigger", "friction",
                "bounciness"});
    // A pointer avoids both copying the value and looking up a missing key.
    const json* size = shape.contains("size") ? &shape["size"] : nullptr;
    if (!size || !size->is_array() || size->size() != 2) r.fail("shape needs \"size\": [w, h]", "size");
    double w = r.number((*size)[0], "size/0"), h = r.number((*size)[1], "size/1");
    if (!(w > 0 && h > 0)) r.fail("box size must be greater than 0", "size");
    json collider = {{"type", "BoxCollider2D"}, {"size", json::array({w, h})}};
    r.copy(collider, {"isTrigger", "friction", "bounciness"});
    // Centred on the origin and counterclockwise: a size of [4, 2] gives (-2,-1), (2,-1), (2,1),
    // (-2,1).
    std::vector<P> rect = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    json renderer = {{"type", "ShapeRenderer"}, {"kind", "polygon"}, {"points", toJson(rect)}};
    r.copy(renderer, {"color", "outlineColor", "outlineWidth", "sortingOrder"});
    return json::array({collider, renderer});
  }
  if (kind == "circle") {
    r.onlyKeys({"kind", "radius", "color", "outlineColor", "outlineWidth", "sortingOrder", "isTrigger", "friction",
                "bounciness"});
    double radius = r.positive("radius");
    json collider = {{"type", "CircleCollider2D"}, {"radius", radius}};
    r.copy(collider, {"isTrigger", "friction", "bounciness"});
    json renderer = {{"type", "ShapeRenderer"}, {"kind", "circle"}, {"radius", radius}};
    r.copy(renderer, {"color", "outlineColor", "outlineWidth", "sortingOrder"});
    return json::array({collider, renderer});
  }
  // No return follows because fail() is declared noreturn.
  r.fail("unknown shape kind '" + kind + "' (wall, pipe, box or circle)", "kind");
}

}  // namespace pf
