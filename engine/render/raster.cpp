// Sprite recipes to pixels. Every shape is a signed distance function evaluated once per
// pixel; coverage is the distance mapped onto a one-pixel ramp, which gives smooth edges
// without supersampling. Layout: lengths are world units, positions are 0..1 fractions of
// a box, y grows downwards (image rows).
#include "engine/render/raster.hpp"
#include "engine/core/content_limits.hpp"

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace pf {
namespace {

// Turns a JSON sprite recipe into RGBA bytes in two stages. The reading functions validate the
// JSON into plain Recipe, Layer, Fill and Pattern values and report faults through a LoadContext,
// whose path PathScope keeps in step with the value being read. Draw then resolves the layers to
// world-unit boxes with Place, measures ShapeDistance at the pixels a layer can reach, colours
// them with FillColor, PatternDistance and Gloss, and blends premultiplied colours with the first
// layer at the bottom. The drawing half divides by sizes and indexes points unchecked, so it
// relies on the reading half having run first.
enum class Shape { Circle, RoundBox, Capsule, Polygon, Heart, Star, Ring, Rect };
enum class FillType { None, Flat, Linear, Radial };
enum class PatternType { None, Stripes, Dots, Swirl, Rings, Craters, Bubbles, Cracks };

struct Fill {
  FillType type = FillType::None;
  Color a, b;  // flat: a; linear: from, to; radial: inner, outer
  // Degrees. With y growing downwards, 90 runs from top to bottom.
  float angle = 90;
  Vec2 center{0.5f, 0.5f};
};

struct Pattern {
  PatternType type = PatternType::None;
  Color color;
  // The repeat distance in world units. The layer's own scale does not touch it, so an enlarged
  // layer shows more marks, not bigger ones.
  float scale = 0.1f;
  float angle = 0;
  float density = 0.5f;
  int arms = 3;
  int seed = 0;
};

struct Layer {
  Shape shape = Shape::Rect;
  Vec2 size{};  // world units; 0: the sprite's box
  // World units taken off each side of the box before scale is applied.
  float inset = 0;
  Vec2 offset{};
  float scale = 1;
  float rotation = 0;
  float radius = -1;  // roundbox corners; -1: a quarter of the shorter side
  std::vector<Vec2> points;
  int arms = 5;
  float innerRadius = 0.5f;
  float thickness = -1;  // ring; -1: 30% of the radius
  Fill fill;
  bool outline = false;
  Color outlineColor;
  float outlineWidth = 0;
  float gloss = 0;
  Pattern pattern;
  float opacity = 1;
};

struct Recipe {
  RecipeInfo info;
  std::vector<Layer> layers;
};

// ---------------------------------------------------------------- reading recipes

// Appends a key or index to the context's path for the lifetime of the scope.
class PathScope {
 public:
  // Saves the whole path by value and puts it back on destruction, also when an exception unwinds
  // the scope. Nested scopes must end in reverse order, which local variables do.
  PathScope(LoadContext& ctx, std::string_view key) : ctx_(ctx), saved_(ctx.jsonPath) {
    ctx_.jsonPath += "/";
    ctx_.jsonPath += key;
  }
  PathScope(LoadContext& ctx, size_t index) : PathScope(ctx, std::to_string(index)) {}
  ~PathScope() { ctx_.jsonPath = saved_; }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  LoadContext& ctx_;
  std::string saved_;
};

void RequireObject(const json& j, LoadContext& ctx, const char* what) {
  if (!j.is_object()) detail::wrongType(ctx, what, j);
}

// The value must already be known to be an object, since iterator keys exist only there; callers
// run RequireObject first. The unknown key is added to the path so that the error points at it.
void CheckKeys(const json& j, LoadContext& ctx, std::initializer_list<std::string_view> allowed) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
      PathScope s(ctx, it.key());
      ctx.fail("unknown key '" + it.key() + "'");
    }
  }
}

float Number(const json& j, LoadContext& ctx) {
  if (!j.is_number()) detail::wrongType(ctx, "a number", j);
  double d = j.get<double>();
  // Both widths are tested: 1e39 is a finite double but becomes infinity as a float, and it gets
  // the message about float range.
  float f = static_cast<float>(d);
  if (!std::isfinite(d)) ctx.fail("number is not finite");
  if (!std::isfinite(f)) ctx.fail("number " + j.dump() + " is beyond float range");
  return f;
}

enum class Range { Any, Positive, NonNegative, Unit, UnitPositive };

float Checked(float v, Range r, LoadContext& ctx) {
  switch (r) {
    case Range::Any: break;
    case Range::Positive:
      // Written as a negated comparison so that NaN would fail too.
      if (!(v > 0)) ctx.fail("must be greater than 0");
      break;
    case Range::NonNegative:
      if (v < 0) ctx.fail("must not be negative");
      break;
    case Range::Unit:
      if (v < 0 || v > 1) ctx.fail("must be between 0 and 1");
      break;
    case Range::UnitPositive:
      if (!(v > 0) || v > 1) ctx.fail("must be greater than 0 and at most 1");
      break;
  }
  return v;
}

// The default is returned without a range check. That lets ReadLayer use -1 for "not given" with a
// NonNegative or Positive range: a recipe that writes -1 itself is refused.
float OptNumber(const json& obj, const char* key, float def, Range r, LoadContext& ctx) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  PathScope s(ctx, key);
  return Checked(Number(*it, ctx), r, ctx);
}

int OptInt(const json& obj, const char* key, int def, int min, LoadContext& ctx) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  PathScope s(ctx, key);
  // Goes by the stored JSON type, so 5.0 is refused where 5 is accepted.
  if (!it->is_number_integer()) detail::wrongType(ctx, "an integer", *it);
  // Read wide and compared before narrowing, so a huge number is reported instead of wrapping into
  // a plausible int.
  long long v = it->get<long long>();
  if (v < min || v > 1000) ctx.fail("must be between " + std::to_string(min) + " and 1000");
  return static_cast<int>(v);
}

const json& Required(const json& obj, const char* key, LoadContext& ctx) {
  auto it = obj.find(key);
  // Relies on fail not returning; otherwise the next line would dereference the end iterator.
  if (it == obj.end()) ctx.fail(std::string("missing key '") + key + "'");
  return *it;
}

Vec2 Pair(const json& j, LoadContext& ctx, Range r) {
  if (!j.is_array() || j.size() != 2) detail::wrongType(ctx, "[x, y]", j);
  Vec2 v;
  {
    // The scopes make an error path end in /0 or /1, naming the coordinate at fault.
    PathScope s(ctx, size_t{0});
    v.x = Checked(Number(j[0], ctx), r, ctx);
  }
  {
    PathScope s(ctx, size_t{1});
    v.y = Checked(Number(j[1], ctx), r, ctx);
  }
  return v;
}

Vec2 OptPair(const json& obj, const char* key, Vec2 def, LoadContext& ctx) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  PathScope s(ctx, key);
  return Pair(*it, ctx, Range::Any);
}

Color ReadColor(const json& obj, const char* key, LoadContext& ctx) {
  const json& j = Required(obj, key, ctx);
  PathScope s(ctx, key);
  Color c;
  FieldTraits<Color>::load(j, c, ctx);
  // Blending assumes components within 0..1: an alpha above 1 would make the factor in Over
  // negative.
  for (float v : {c.r, c.g, c.b, c.a})
    if (!(v >= 0 && v <= 1)) ctx.fail("colour components must be between 0 and 1");
  return c;
}

// Kept out of line: GCC 12 misreports the inlined string concatenation as out of bounds.
[[noreturn]] __attribute__((noinline)) void FailUnknown(LoadContext& ctx, const char* what, const std::string& n) {
  std::string msg = "unknown ";
  msg += what;
  msg += " '";
  msg += n;
  msg += "'";
  ctx.fail(msg);
}

template <class E, size_t N>
E ReadName(const json& obj, const char* key, const std::array<std::pair<const char*, E>, N>& names,
           const char* what, LoadContext& ctx) {
  const json& j = Required(obj, key, ctx);
  PathScope s(ctx, key);
  if (!j.is_string()) detail::wrongType(ctx, "a string", j);
  std::string n = j.get<std::string>();
  for (auto& [name, value] : names)
    if (n == name) return value;
  FailUnknown(ctx, what, n);
}

// The array size must match the entries: a surplus slot would hold a null name, which ReadName's
// string comparison cannot take.
constexpr std::array<std::pair<const char*, Shape>, 8> kShapes{{{"circle", Shape::Circle},
                                                                 {"roundbox", Shape::RoundBox},
                                                                 {"capsule", Shape::Capsule},
                                                                 {"polygon", Shape::Polygon},
                                                                 {"heart", Shape::Heart},
                                                                 {"star", Shape::Star},
                                                                 {"ring", Shape::Ring},
                                                                 {"rect", Shape::Rect}}};
// None has no name here, so a recipe cannot ask for it; it arises when the layer has no fill key.
constexpr std::array<std::pair<const char*, FillType>, 3> kFills{
    {{"flat", FillType::Flat}, {"linear", FillType::Linear}, {"radial", FillType::Radial}}};
constexpr std::array<std::pair<const char*, PatternType>, 7> kPatterns{{{"stripes", PatternType::Stripes},
                                                                         {"dots", PatternType::Dots},
                                                                         {"swirl", PatternType::Swirl},
                                                                         {"rings", PatternType::Rings},
                                                                         {"craters", PatternType::Craters},
                                                                         {"bubbles", PatternType::Bubbles},
                                                                         {"cracks", PatternType::Cracks}}};

Fill ReadFill(const json& j, LoadContext& ctx) {
  RequireObject(j, ctx, "a fill object");
  Fill f;
  // The type is read before the keys are checked because the allowed keys depend on it: "color" is
  // an error in a linear fill, as "from" is in a flat one.
  f.type = ReadName(j, "type", kFills, "fill type", ctx);
  switch (f.type) {
    case FillType::Flat:
      CheckKeys(j, ctx, {"type", "color"});
      f.a = ReadColor(j, "color", ctx);
      break;
    case FillType::Linear:
      CheckKeys(j, ctx, {"type", "from", "to", "angle"});
      f.a = ReadColor(j, "from", ctx);
      f.b = ReadColor(j, "to", ctx);
      f.angle = OptNumber(j, "angle", 90, Range::Any, ctx);
      break;
    case FillType::Radial:
      CheckKeys(j, ctx, {"type", "inner", "outer", "center"});
      f.a = ReadColor(j, "inner", ctx);
      f.b = ReadColor(j, "outer", ctx);
      f.center = OptPair(j, "center", {0.5f, 0.5f}, ctx);
      break;
    case FillType::None: break;
  }
  return f;
}

// boxW and boxH come in as the sprite's size and are replaced by the layer's own size when it
// gives one, so the inset is checked against the box that will be drawn.
Layer ReadLayer(const json& j, float boxW, float boxH, LoadContext& ctx) {
  RequireObject(j, ctx, "a layer object");
  CheckKeys(j, ctx,
            {"shape", "size", "inset", "offset", "scale", "rotation", "radius", "points", "arms", "innerRadius",
             "thickness", "fill", "outline", "gloss", "pattern", "opacity"});
  Layer l;
  l.shape = ReadName(j, "shape", kShapes, "shape", ctx);
  if (auto it = j.find("size"); it != j.end()) {
    PathScope s(ctx, "size");
    l.size = Pair(*it, ctx, Range::Positive);
    boxW = l.size.x;
    boxH = l.size.y;
  }
  l.inset = OptNumber(j, "inset", 0, Range::NonNegative, ctx);
  // Keeps the half extents above zero, which SdEllipse, Gloss and the heart divide by. A box of 1
  // by 0.5 with inset 0.25 gives 0.5 >= 0.5 and is refused.
  if (l.inset * 2 >= std::min(boxW, boxH)) {
    PathScope s(ctx, "inset");
    ctx.fail("inset leaves no room for the shape");
  }
  l.offset = OptPair(j, "offset", {}, ctx);
  l.scale = OptNumber(j, "scale", 1, Range::Positive, ctx);
  l.rotation = OptNumber(j, "rotation", 0, Range::Any, ctx);
  // Radius, arms, innerRadius and thickness are accepted and checked for any shape, though drawing
  // uses them just for the shape they belong to.
  l.radius = OptNumber(j, "radius", -1, Range::NonNegative, ctx);
  l.arms = OptInt(j, "arms", 5, 3, ctx);
  l.innerRadius = OptNumber(j, "innerRadius", 0.5f, Range::UnitPositive, ctx);
  l.thickness = OptNumber(j, "thickness", -1, Range::Positive, ctx);
  l.opacity = OptNumber(j, "opacity", 1, Range::Unit, ctx);
  if (l.shape == Shape::Polygon) {
    const json& pts = Required(j, "points", ctx);
    PathScope s(ctx, "points");
    // SdPolygon reads the first vertex and size() - 1 without a check, so an empty list must not
    // get past here.
    if (!pts.is_array() || pts.size() < 3) ctx.fail("a polygon needs at least 3 points [x, y]");
    if (pts.size() > kMaxShapePoints)
      ctx.fail("a polygon has at most " + std::to_string(kMaxShapePoints) + " points, has " + std::to_string(pts.size()));
    for (size_t i = 0; i < pts.size(); ++i) {
      PathScope p(ctx, i);
      l.points.push_back(Pair(pts[i], ctx, Range::Any));
    }
  } else if (j.contains("points")) {
    PathScope s(ctx, "points");
    ctx.fail("points are only for polygons");
  }
  if (auto it = j.find("fill"); it != j.end()) {
    PathScope s(ctx, "fill");
    l.fill = ReadFill(*it, ctx);
  }
  if (auto it = j.find("outline"); it != j.end()) {
    PathScope s(ctx, "outline");
    RequireObject(*it, ctx, "an outline object");
    CheckKeys(*it, ctx, {"color", "width"});
    l.outline = true;
    l.outlineColor = ReadColor(*it, "color", ctx);
    // Makes the width mandatory: OptNumber alone would quietly fall back to its default of 0.
    Required(*it, "width", ctx);
    l.outlineWidth = OptNumber(*it, "width", 0, Range::Positive, ctx);
  }
  if (auto it = j.find("gloss"); it != j.end()) {
    PathScope s(ctx, "gloss");
    RequireObject(*it, ctx, "a gloss object");
    CheckKeys(*it, ctx, {"strength"});
    // An empty gloss object means strength 0.8. A strength of 0 is valid but counts as no gloss in
    // the test for layers that draw nothing.
    l.gloss = OptNumber(*it, "strength", 0.8f, Range::Unit, ctx);
  }
  if (auto it = j.find("pattern"); it != j.end()) {
    PathScope s(ctx, "pattern");
    RequireObject(*it, ctx, "a pattern object");
    CheckKeys(*it, ctx, {"type", "color", "scale", "angle", "density", "arms", "seed"});
    Pattern& p = l.pattern;
    p.type = ReadName(*it, "type", kPatterns, "pattern type", ctx);
    p.color = ReadColor(*it, "color", ctx);
    p.scale = OptNumber(*it, "scale", 0.1f, Range::Positive, ctx);
    p.angle = OptNumber(*it, "angle", 0, Range::Any, ctx);
    p.density = OptNumber(*it, "density", 0.5f, Range::UnitPositive, ctx);
    p.arms = OptInt(*it, "arms", 3, 1, ctx);
    p.seed = OptInt(*it, "seed", 0, 0, ctx);
  }
  if (l.fill.type == FillType::None && !l.outline && l.pattern.type == PatternType::None && l.gloss <= 0)
    ctx.fail("layer draws nothing: give it a fill, an outline, a pattern or a gloss");
  return l;
}

Recipe ReadRecipe(const json& j, LoadContext& ctx) {
  RequireObject(j, ctx, "a sprite recipe object");
  CheckKeys(j, ctx, {"size", "pivot", "layers"});
  Recipe r;
  {
    // The size has to be read before the layers, because it is the default box their insets are
    // checked against.
    const json& size = Required(j, "size", ctx);
    PathScope s(ctx, "size");
    Vec2 v = Pair(size, ctx, Range::Positive);
    r.info.width = v.x;
    r.info.height = v.y;
  }
  // Any finite pair is accepted, so a pivot may lie outside the sprite.
  r.info.pivot = OptPair(j, "pivot", {0.5f, 0.5f}, ctx);
  const json& layers = Required(j, "layers", ctx);
  // Stays open until the function returns, so the index scopes in the loop nest beneath it and
  // give paths such as /layers/2.
  PathScope s(ctx, "layers");
  if (!layers.is_array() || layers.empty()) ctx.fail("expected a non-empty array of layers");
  if (layers.size() > kMaxSpriteLayers)
    ctx.fail("a sprite has at most " + std::to_string(kMaxSpriteLayers) + " layers, has " + std::to_string(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i) {
    PathScope l(ctx, i);
    r.layers.push_back(ReadLayer(layers[i], r.info.width, r.info.height, ctx));
  }
  return r;
}

// Content errors for recipes that arrive without a content file around them.
struct RecipeContext : LoadContext {
  std::string name;
  explicit RecipeContext(std::string n) : name(std::move(n)) {}
  const std::string& file() const override { return name; }
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {
    // A logic_error and not a content error: no reader here asks for an object reference, so
    // getting here is a programming mistake.
    throw std::logic_error("sprite recipes hold no object references");
  }
};

// ---------------------------------------------------------------- geometry

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Len(Vec2 a) { return std::sqrt(Dot(a, a)); }
Vec2 Abs(Vec2 a) { return {std::fabs(a.x), std::fabs(a.y)}; }
// Positive angles turn clockwise on screen because y grows downwards: {1, 0} turned by 90 becomes
// {0, 1}, which points down.
Vec2 Rotate(Vec2 p, float deg) {
  float c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}
// Floor keeps the result from 0 up for negative input as well: -0.25 gives 0.75. Patterns depend
// on this to repeat evenly across the origin.
float Fract(float x) { return x - std::floor(x); }
float Smoothstep(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Outside, the distance is the length of the positive overshoot; inside, it is the larger, least
// negative component. With h {2, 1}, the point {5, 5} overshoots by {3, 4} and gives 5, while {1,
// 0} gives -1.
float SdBox(Vec2 p, Vec2 h) {
  Vec2 q = Abs(p) - h;
  Vec2 o{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  return Len(o) + std::min(std::max(q.x, q.y), 0.0f);
}

float SdEllipse(Vec2 p, Vec2 h) {
  if (std::fabs(h.x - h.y) < 1e-6f) return Len(p) - h.x;
  // First-order distance estimate; exact enough across the one-pixel edge ramp.
  float k0 = Len({p.x / h.x, p.y / h.y});
  // Together with k0 this divides the ellipse's implicit value by its slope. For h {2, 1} and p
  // {2.2, 0}, k0 is 1.1 and k1 is 0.55, giving 1.1 * 0.1 / 0.55 = 0.2.
  float k1 = Len({p.x / (h.x * h.x), p.y / (h.y * h.y)});
  // At the centre both k0 and k1 are 0 and the formula would yield 0 / 0; the edge is nearest
  // along the shorter half extent.
  if (k1 < 1e-9f) return -std::min(h.x, h.y);
  return k0 * (k0 - 1) / k1;
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  // Projects p onto the segment and clamps to its ends. The small floor handles a == b, which
  // happens for a capsule in a square box: the result is then a plain circle.
  float h = Clamp01(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12f));
  return Len(pa - ba * h);
}

// Keeps the smallest squared distance to an edge and takes one square root at the end. The sign
// flips whenever a horizontal line from p crosses an edge, so winding direction does not matter
// and areas enclosed twice count as outside.
float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1;
  // j trails i and starts at the last vertex, which closes the outline.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    Vec2 e = v[j] - v[i], w = p - v[i];
    Vec2 b = w - e * Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-12f));
    d = std::min(d, Dot(b, b));
    // One end is tested with >= and the other with <, so a vertex shared by two edges is not
    // counted twice; a double count would flip the sign wrongly along that row.
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// A heart with its tip at the origin, y up, spanning x -0.604..0.604 and y 0..1.104.
float SdHeartUnit(Vec2 p) {
  p.x = std::fabs(p.x);
  // Past the line x + y = 1 the nearest edge is the round lobe, a circle about (0.25, 0.75) with
  // radius 0.354.
  if (p.y + p.x > 1.0f) return Len(p - Vec2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
  // Elsewhere the nearest edge is either the notch at (0, 1) or the straight side x = y, where (m,
  // m) is the closest point. The sign then says on which side of that diagonal p lies.
  float m = 0.5f * std::max(p.x + p.y, 0.0f);
  float a = Dot(p - Vec2{0, 1}, p - Vec2{0, 1});
  float b = Dot(p - Vec2{m, m}, p - Vec2{m, m});
  return std::sqrt(std::min(a, b)) * (p.x - p.y > 0 ? 1.0f : -1.0f);
}
// Full extents of the unit heart: 2 * (0.25 + 0.3536) wide and 0.75 + 0.3536 high.
constexpr float kHeartW = 1.2071f, kHeartH = 1.1036f;

// ---------------------------------------------------------------- per-pixel evaluation

struct Premul {
  float r = 0, g = 0, b = 0, a = 0;
};
Premul P(Color c, float alpha = 1) {
  float a = c.a * alpha;
  return {c.r * a, c.g * a, c.b * a, a};
}
// Valid for premultiplied colours only, which is why the four channels share one formula.
// Half-covering white over opaque black gives 0.5 in each colour and an alpha of 1.
Premul Over(Premul top, Premul under) {
  float k = 1 - top.a;
  return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}
Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Works in unsigned arithmetic so that negative cell indices and overflowing products wrap in a
// defined way. The same cell and seed give the same value, so a picture can be drawn again with
// identical pixels.
uint32_t Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
               static_cast<uint32_t>(seed) * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}
// Draws several numbers from one cell hash: k selects which one. Sixteen bits are kept, giving
// 0..1 with both ends possible.
float Rand(uint32_t h, int k) { return static_cast<float>((Hash(static_cast<int>(h), k, 7) >> 8) & 0xffff) / 65535.0f; }

// A layer with its box resolved to world units.
struct Placed {
  // Not owned: the Recipe must outlive the Placed values made from it.
  const Layer* layer;
  Vec2 center;  // sprite coordinates
  Vec2 half;    // half extents of the (scaled) layer box
  std::vector<Vec2> poly;
  float ringThickness = 0;
  float cornerRadius = 0;
};

Placed Place(const Layer& l, const RecipeInfo& info) {
  Placed p{&l, {}, {}, {}, 0, 0};
  // The offset is a fraction of the sprite, not of the layer's box: in a sprite 2 wide, 0.25 puts
  // the centre at 2 * 0.75 = 1.5.
  p.center = {info.width * (0.5f + l.offset.x), info.height * (0.5f + l.offset.y)};
  Vec2 box = l.size.x > 0 ? l.size : Vec2{info.width, info.height};
  // The inset is scaled along with the box: a side of 2 with inset 0.1 and scale 1.5 has half
  // extent 0.9 * 1.5 = 1.35.
  p.half = {(box.x / 2 - l.inset) * l.scale, (box.y / 2 - l.inset) * l.scale};
  float rmin = std::min(p.half.x, p.half.y);
  if (l.shape == Shape::Polygon) {
    // Maps 0..1 to -half..half, so 0.5 lands on the centre. Points beyond 0..1 are allowed and
    // fall outside the box.
    for (Vec2 v : l.points) p.poly.push_back({(v.x * 2 - 1) * p.half.x, (v.y * 2 - 1) * p.half.y});
  } else if (l.shape == Shape::Star) {
    int n = l.arms * 2;
    for (int i = 0; i < n; ++i) {
      // Starts at -90 degrees so that the first tip points up; even steps are tips and odd steps
      // are the notches between them.
      float a = (-90.0f + 360.0f * static_cast<float>(i) / static_cast<float>(n)) * kDegToRad;
      float r = (i % 2 == 0) ? rmin : rmin * l.innerRadius;
      p.poly.push_back({std::cos(a) * r, std::sin(a) * r});
    }
  }
  // The cap lets a thick ring close into a full disc and go no further. A given thickness is not
  // multiplied by the layer's scale, whereas the default follows the scaled box.
  p.ringThickness = std::min(l.thickness > 0 ? l.thickness : rmin * 0.3f, rmin);
  // Capped at the shorter half extent, or the inner box in ShapeDistance would get a negative
  // size.
  p.cornerRadius = std::min(l.radius >= 0 ? l.radius : rmin * 0.5f, rmin);
  return p;
}

float ShapeDistance(const Placed& pl, Vec2 p) {
  Vec2 h = pl.half;
  switch (pl.layer->shape) {
    case Shape::Rect: return SdBox(p, h);
    case Shape::RoundBox: {
      float r = pl.cornerRadius;
      // The box is shrunk by r and its distance reduced by r, which rounds the corners and leaves
      // the outer size at h.
      return SdBox(p, {h.x - r, h.y - r}) - r;
    }
    case Shape::Circle: return SdEllipse(p, h);
    case Shape::Capsule: {
      // The segment runs along the longer side and the shorter half extent is the radius: with h
      // {3, 1} it spans -2..2 and the caps reach 3.
      if (h.x >= h.y) return SdSegment(p, {-(h.x - h.y), 0}, {h.x - h.y, 0}) - h.y;
      return SdSegment(p, {0, -(h.y - h.x)}, {0, h.y - h.x}) - h.x;
    }
    case Shape::Polygon:
    case Shape::Star: return SdPolygon(p, pl.poly);
    case Shape::Heart: {
      // The largest uniform scale that fits the box, so the heart keeps its proportions and may
      // leave space on one axis.
      float s = std::min(2 * h.x / kHeartW, 2 * h.y / kHeartH);
      // Flips y, since the unit heart points up, and moves its tip down by half its height to
      // centre it. Multiplying by s afterwards turns the distance back into world units.
      Vec2 q{p.x / s, -p.y / s + kHeartH / 2};
      return SdHeartUnit(q) * s;
    }
    case Shape::Ring: {
      float r = std::min(h.x, h.y), t = pl.ringThickness;
      // Measures from the ring's centre line: radius 1 and thickness 0.3 put it at 0.85, so the
      // ring covers 0.7 to 1.
      return std::fabs(Len(p) - (r - t / 2)) - t / 2;
    }
  }
  return 1e9f;
}

// Local bounds of the drawn shape (before rotation).
void ShapeBounds(const Placed& pl, Vec2& lo, Vec2& hi) {
  lo = {-pl.half.x, -pl.half.y};
  hi = pl.half;
  // Polygon points may lie outside the layer box, so the box alone would cut them off.
  if (!pl.poly.empty()) {
    lo = hi = pl.poly[0];
    for (Vec2 v : pl.poly) {
      lo = {std::min(lo.x, v.x), std::min(lo.y, v.y)};
      hi = {std::max(hi.x, v.x), std::max(hi.y, v.y)};
    }
  }
}

Color FillColor(const Fill& f, const Placed& pl, Vec2 p) {
  switch (f.type) {
    case FillType::None: return {0, 0, 0, 0};
    case FillType::Flat: return f.a;
    case FillType::Linear: {
      Vec2 dir{std::cos(f.angle * kDegToRad), std::sin(f.angle * kDegToRad)};
      // The box's reach along the gradient direction, so that t hits 0 and 1 at its extremes for
      // any angle. With half extents {1, 0.5} and angle 90 it is 0.5: the top edge gets t = 0 and
      // the bottom edge 1.
      float extent = std::fabs(pl.half.x * dir.x) + std::fabs(pl.half.y * dir.y);
      float t = extent > 0 ? 0.5f + 0.5f * Dot(p, dir) / extent : 0.5f;
      return Mix(f.a, f.b, Clamp01(t));
    }
    case FillType::Radial: {
      Vec2 c{(f.center.x * 2 - 1) * pl.half.x, (f.center.y * 2 - 1) * pl.half.y};
      // Grows as the centre moves off the middle. For a centred fill in a square it equals the
      // half side, so the corners lie past it and clamp to the outer colour.
      float reach = std::max(pl.half.x, pl.half.y) + Len(c);
      return Mix(f.a, f.b, Clamp01(Len(p - c) / reach));
    }
  }
  return f.a;
}

// Signed distance (world units, negative inside a mark) of the pattern at local point p.
float PatternDistance(const Pattern& pt, Vec2 p) {
  float P_ = pt.scale, D = pt.density;
  Vec2 q = Rotate(p, -pt.angle);
  // Marks fill the first D of each period of u. Shifting by D / 2 and subtracting the nearest
  // integer measures from the closest mark's middle, and dividing by the gradient turns periods
  // into world units. With D 0.5, scale 0.1 and u 0.25, x is 0 and the result is -0.25 / 10 =
  // -0.025.
  auto band = [&](float u, float gradient) {
    float x = Fract(u) - D / 2;
    x -= std::round(x);
    return (std::fabs(x) - D / 2) / gradient;
  };
  switch (pt.type) {
    case PatternType::None: return 1e9f;
    case PatternType::Stripes: return band(q.y / P_, 1 / P_);
    case PatternType::Rings: return band(Len(q) / P_, 1 / P_);
    case PatternType::Swirl: {
      // The floor keeps k / r finite at the centre.
      float r = std::max(Len(q), 1e-4f);
      float theta = std::atan2(q.y, q.x);
      // Arms is a whole number, so u jumps by a whole number of periods where atan2 wraps from pi
      // to -pi, and no seam shows.
      float k = static_cast<float>(pt.arms) / (2 * 3.14159265f);
      float u = theta * k + r / P_;
      float g = std::sqrt((k / r) * (k / r) + 1 / (P_ * P_));
      return band(u, g);
    }
    case PatternType::Dots: {
      // Rows 0.866 of the spacing apart, with odd rows shifted by half, put neighbouring dots
      // exactly one spacing from each other. The rows above and below are searched too, as the
      // nearest dot may be there.
      float rowH = P_ * 0.8660254f;
      int row = static_cast<int>(std::round(q.y / rowH));
      float best = 1e9f;
      for (int r = row - 1; r <= row + 1; ++r) {
        float shift = (r & 1) ? P_ / 2 : 0;
        float col = std::round((q.x - shift) / P_);
        Vec2 c{col * P_ + shift, static_cast<float>(r) * rowH};
        best = std::min(best, Len(q - c));
      }
      return best - D * P_ / 2;
    }
    case PatternType::Craters:
    case PatternType::Bubbles:
    case PatternType::Cracks: {
      // Floor, not truncation, or the cells on both sides of zero would merge into one.
      int cx = static_cast<int>(std::floor(q.x / P_)), cy = static_cast<int>(std::floor(q.y / P_));
      float best = 1e9f, f1 = 1e9f, f2 = 1e9f;
      for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) {
          uint32_t h = Hash(x, y, pt.seed);
          // Keeps the centre within 0.15..0.85 of its cell. The largest bubble reaches 0.38 * 1.22
          // = 0.46 cells from there, so nothing extends past the adjacent cell and a 3 by 3 search
          // is enough. Larger radii would need a wider one.
          Vec2 c{(static_cast<float>(x) + 0.15f + 0.7f * Rand(h, 1)) * P_,
                 (static_cast<float>(y) + 0.15f + 0.7f * Rand(h, 2)) * P_};
          float dist = Len(q - c);
          if (pt.type == PatternType::Cracks) {
            // Cracks need the two nearest centres, so the former nearest moves to second place.
            if (dist < f1) {
              f2 = f1;
              f1 = dist;
            } else if (dist < f2) {
              f2 = dist;
            }
            continue;
          }
          // At density 0.5 about three quarters of the cells keep their mark; from 0.75 upwards
          // none is dropped.
          if (Rand(h, 3) > D + 0.25f) continue;  // density thins out the cells
          float r = P_ * (0.12f + 0.26f * Rand(h, 4));
          float d = pt.type == PatternType::Craters ? dist - r : std::fabs(dist - r) - r * 0.22f;
          best = std::min(best, d);
        }
      // The two distances are equal on the border between cells, so their difference is 0 there
      // and grows to both sides. Scale 0.1 and density 0.5 make the crack 0.0075 wide each way.
      if (pt.type == PatternType::Cracks) return (f2 - f1) / 2 - P_ * 0.15f * D;
      return best;
    }
  }
  return 1e9f;
}

// A soft white highlight at the upper left and a faint shade at the lower right, over the
// whole shape (a gloss-only layer lays a sheen over the layers beneath).
Premul Gloss(float strength, Vec2 n, Premul under) {
  // n is the position in the box, -1..1 on each axis, so the highlight stretches with the layer.
  // Shade goes on first, then the broad highlight, then the small spot.
  Vec2 e = Rotate(n - Vec2{-0.34f, -0.42f}, 35.0f);
  float k = Len({e.x / 0.46f, e.y / 0.27f});
  float hi = strength * 0.75f * (1 - Smoothstep(0.2f, 1.0f, k));
  float spot = strength * 0.9f * (1 - Smoothstep(0.0f, 1.0f, Len(n - Vec2{-0.42f, -0.46f}) / 0.14f));
  float shade = strength * 0.25f * Smoothstep(0.1f, 1.1f, (n.x + n.y) * 0.7071f);
  Premul out = Over(P({0, 0, 0.1f, 1}, shade), under);
  out = Over(P({1, 1, 1, 1}, hi), out);
  return Over(P({1, 1, 1, 1}, std::min(spot, 1.0f)), out);
}

Image Draw(const Recipe& r, float ppu) {
  if (!std::isfinite(ppu) || ppu <= 0) throw std::invalid_argument("pixelsPerUnit must be a positive number");
  float longest = std::max(r.info.width, r.info.height) * ppu;
  // Lowers the density for both sides alike, keeping the proportions: 30 by 10 units at 100 would
  // be 3000 wide, so it becomes 2048 by 683.
  if (longest > kMaxRasterSide) ppu *= kMaxRasterSide / longest;
  Image img;
  img.width = std::clamp(static_cast<int>(std::lround(r.info.width * ppu)), 1, kMaxRasterSide);
  img.height = std::clamp(static_cast<int>(std::lround(r.info.height * ppu)), 1, kMaxRasterSide);
  // Recomputed from the rounded pixel counts so that the picture spans the whole sprite. The two
  // can differ slightly; distances use their mean.
  float sx = static_cast<float>(img.width) / r.info.width, sy = static_cast<float>(img.height) / r.info.height;
  float pxPerUnit = (sx + sy) / 2;
  // Each layer's pixel box, worked out once.
  struct Box {
    Placed pl;
    int x0, x1, y0, y1;
    float ow;
    Premul outline;
  };
  // Runs parallel to r.layers: the same index is used for both below.
  std::vector<Box> boxes;
  boxes.reserve(r.layers.size());
  for (const Layer& l : r.layers) {
    Placed pl = Place(l, r.info);
    Vec2 lo, hi;
    ShapeBounds(pl, lo, hi);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // Rotates the corners of the local bounds and takes the upright box around them. The outline
    // needs no extra room because it lies inside the shape's edge.
    for (Vec2 c : {lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}}) {
      Vec2 w = pl.center + Rotate(c, l.rotation);
      minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
      minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
    }
    // The two spare pixels take in the soft edge. A layer wholly off the picture ends up with its
    // first index past its last, and the loops skip it.
    int x0 = std::max(0, static_cast<int>(std::floor(minX * sx)) - 2);
    int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(maxX * sx)) + 2);
    int y0 = std::max(0, static_cast<int>(std::floor(minY * sy)) - 2);
    int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(maxY * sy)) + 2);
    boxes.push_back({pl, x0, x1, y0, y1, l.outline ? l.outlineWidth : 0, P(l.outlineColor)});
  }

  // The picture is composed a band of rows at a time: every pixel's layers are laid in the
  // same order either way, and a band of float pixels is a small part of a whole picture's
  // (a backdrop's would be 13 MB beside its 3 MB of bytes).
  const int bandRows = std::clamp(65536 / img.width, 1, img.height);
  // Holds one band and is reused: a picture 2048 wide gets 32 rows at a time.
  std::vector<Premul> canvas(static_cast<size_t>(img.width) * bandRows);
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  auto to8 = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  for (int by = 0; by < img.height; by += bandRows) {
    const int bandEnd = std::min(img.height, by + bandRows) - 1;
    // Without this, the previous band would show through in the next one.
    std::fill(canvas.begin(), canvas.end(), Premul{});
    for (size_t li = 0; li < r.layers.size(); ++li) {
      const Layer& l = r.layers[li];
      const Box& bx = boxes[li];
      const Placed& pl = bx.pl;
      const float ow = bx.ow;
      const Premul outline = bx.outline;
      for (int y = std::max(bx.y0, by); y <= std::min(bx.y1, bandEnd); ++y)
        for (int x = bx.x0; x <= bx.x1; ++x) {
          // Samples at the pixel's centre, hence the half.
          Vec2 world{(static_cast<float>(x) + 0.5f) / sx, (static_cast<float>(y) + 0.5f) / sy};
          // Turns the pixel back into the layer's unrotated frame instead of rotating the shape; a
          // rotation leaves distances unchanged.
          Vec2 p = Rotate(world - pl.center, -l.rotation);
          float d = ShapeDistance(pl, p) * pxPerUnit;
          // A pixel centred on the edge gets 0.5, half a pixel inside gets 1 and half a pixel
          // outside gets 0.
          float full = Clamp01(0.5f - d);
          if (full <= 0) continue;
          // The same ramp with the edge moved inwards by the outline width. At d = -3 with an
          // outline of 4 pixels, inner is 0 while full is 1, so the pixel is pure outline.
          float inner = ow > 0 ? Clamp01(0.5f - d - ow * pxPerUnit) : full;
          Premul px{};
          if (inner > 0) {
            px = P(FillColor(l.fill, pl, p));
            if (l.pattern.type != PatternType::None) {
              float pd = PatternDistance(l.pattern, p) * pxPerUnit;
              px = Over(P(l.pattern.color, Clamp01(0.5f - pd)), px);
            }
            if (l.gloss > 0) {
              Vec2 n{p.x / pl.half.x, p.y / pl.half.y};
              px = Gloss(l.gloss, n, px);
            }
            px = {px.r * inner, px.g * inner, px.b * inner, px.a * inner};
          }
          // The outline's share of the pixel. It is added and not laid over, because inner and
          // band are separate parts of one pixel that sum to full.
          float band = full - inner;
          if (band > 0) px = {px.r + outline.r * band, px.g + outline.g * band, px.b + outline.b * band,
                              px.a + outline.a * band};
          float o = l.opacity;
          // Opacity applies after fill, pattern, gloss and outline are joined, so the layer fades
          // as one piece.
          Premul src{px.r * o, px.g * o, px.b * o, px.a * o};
          Premul& dst = canvas[static_cast<size_t>(y - by) * img.width + x];
          dst = Over(src, dst);
        }
    }
    const size_t first = static_cast<size_t>(by) * img.width, count = static_cast<size_t>(bandEnd - by + 1) * img.width;
    for (size_t i = 0; i < count; ++i) {
      const Premul& c = canvas[i];
      float a = std::min(c.a, 1.0f);
      uint8_t* o = &img.rgba[(first + i) * 4];
      // Divides the alpha back out, since the bytes hold unmultiplied colour; the threshold avoids
      // dividing by zero.
      if (a > 1e-6f) {
        o[0] = to8(c.r / a), o[1] = to8(c.g / a), o[2] = to8(c.b / a);
      } else {
        o[0] = o[1] = o[2] = 0;
      }
      o[3] = to8(a);
    }
  }
  // Give fully transparent pixels next to the picture its colour, so that filtered sampling
  // at the edges does not blend towards black. In place: only transparent pixels change, and
  // they read only pixels that are not.
  const std::vector<uint8_t>& src = img.rgba;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
      // Tests the rounded byte, so a pixel with a trace of coverage that rounds to 0 also takes
      // its neighbours' colour.
      if (src[i + 3] != 0) continue;
      int sum[3] = {0, 0, 0}, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
          size_t k = (static_cast<size_t>(ny) * img.width + nx) * 4;
          if (src[k + 3] == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += src[k + c];
          ++n;
        }
      // Averages the visible neighbours and leaves alpha at 0; pixels without any keep what they
      // had.
      if (n)
        for (int c = 0; c < 3; ++c) img.rgba[i + c] = static_cast<uint8_t>(sum[c] / n);
    }
  return img;
}

}  // namespace

// Runs the same reader that drawing uses and discards the layers, so a recipe that passes here is
// also accepted by Rasterize.
RecipeInfo CheckRecipe(const json& recipe, LoadContext& ctx) { return ReadRecipe(recipe, ctx).info; }

Image Rasterize(const json& recipe, float pixelsPerUnit) {
  RecipeContext ctx("sprite recipe");
  // The temporary Recipe lives until Draw has returned, which the layer pointers inside Draw
  // depend on.
  return Draw(ReadRecipe(recipe, ctx), pixelsPerUnit);
}

void EnsureRasterized(Sprite& sprite, float pixelsPerUnit) {
  // Existing pixels are kept whatever density is asked for; a caller that wants another density
  // must empty rgba first, as TextureCache::Get does.
  if (!sprite.rgba.empty()) return;
  RecipeContext ctx("sprite '" + sprite.name + "'");
  // Reading and drawing may throw, and both finish before the sprite is changed, so a failure
  // leaves it as it was.
  Image img = Draw(ReadRecipe(sprite.recipe, ctx), pixelsPerUnit);
  // Made again at the density they had (let go after an upload): the same pixels, the same version.
  const bool again = sprite.pixelsVersion != 0 && sprite.pixelWidth == img.width && sprite.pixelHeight == img.height &&
                     sprite.pixelsPerUnit == pixelsPerUnit;
  static std::atomic<uint64_t> versions{0};
  // One counter serves all sprites and its first value is 1, which leaves 0 to mean "no pixels
  // made yet". TextureCache compares this number to tell whether its texture is current.
  if (!again) sprite.pixelsVersion = ++versions;
  sprite.pixelWidth = img.width;
  sprite.pixelHeight = img.height;
  // Stores the density asked for, even if Draw lowered it to fit the size limit. The comparison
  // above then matches when the same request is repeated.
  sprite.pixelsPerUnit = pixelsPerUnit;
  sprite.rgba = std::move(img.rgba);
}

}  // namespace pf
