#include "engine/render/shape_renderer.hpp"
#include "engine/core/content_limits.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

#include "engine/core/registry.hpp"

namespace pf {

PF_REGISTER_COMPONENT(ShapeRenderer, [](auto& t) {
  t.field("kind", &ShapeRenderer::kind);
  t.field("points", &ShapeRenderer::points);
  t.field("width", &ShapeRenderer::width);
  t.field("radius", &ShapeRenderer::radius);
  t.field("color", &ShapeRenderer::color);
  t.field("color2", &ShapeRenderer::color2);
  t.field("outlineColor", &ShapeRenderer::outlineColor);
  t.field("outlineWidth", &ShapeRenderer::outlineWidth);
  t.field("sortingOrder", static_cast<int ShapeRenderer::*>(&ShapeRenderer::sortingOrder));
  t.field("material", &ShapeRenderer::material);
  t.field("bevel", &ShapeRenderer::bevel);
  t.field("cornerRadius", &ShapeRenderer::cornerRadius);
  t.field("highlightColor", &ShapeRenderer::highlightColor);
  t.field("shadeColor", &ShapeRenderer::shadeColor);
  t.field("shadowOffset", &ShapeRenderer::shadowOffset);
  t.field("shadowBlur", &ShapeRenderer::shadowBlur);
  t.field("shadowColor", &ShapeRenderer::shadowColor);
  t.validate([](const ShapeRenderer& s, LoadContext& ctx) {
    std::string base = ctx.jsonPath;
    auto fail = [&](const char* field, const std::string& msg) {
      ctx.jsonPath = base + "/" + field;
      ctx.fail(msg);
    };
    if (s.points.size() > kMaxShapePoints)
      fail("points", "a shape has at most " + std::to_string(kMaxShapePoints) + " points, has " +
                         std::to_string(s.points.size()));
    if (s.kind == "polygon") {
      if (s.points.size() < 3) fail("points", "a polygon needs at least 3 points");
    } else if (s.kind == "tube" || s.kind == "polyline") {
      if (s.points.size() < 2) fail("points", "a " + s.kind + " needs at least 2 points");
      if (!(s.width > 0)) fail("width", "width must be greater than 0");
    } else if (s.kind == "circle") {
      if (!(s.radius > 0)) fail("radius", "radius must be greater than 0");
    } else {
      fail("kind", "unknown shape kind \"" + s.kind + "\" (polygon, tube, polyline or circle)");
    }
    if (s.outlineWidth < 0) fail("outlineWidth", "outlineWidth must not be negative");
    if (!s.material.empty() && s.material != "metal" && s.material != "wood" && s.material != "glass")
      fail("material", "unknown material \"" + s.material + "\" (metal, wood, glass, or \"\" for none)");
    if (s.bevel < 0) fail("bevel", "bevel must not be negative");
    if (s.cornerRadius < 0) fail("cornerRadius", "cornerRadius must not be negative");
    if (s.shadowBlur < 0) fail("shadowBlur", "shadowBlur must not be negative");
  });
});

namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float signedArea(const std::vector<Vec2>& p) {
  double a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) a += cross(p[i], p[(i + 1) % n]);
  return static_cast<float>(a * 0.5);
}
Vec2 normalized(Vec2 v) {
  float l = v.length();
  return l > 0 ? v * (1 / l) : Vec2{0, 0};
}
Vec2 leftNormal(Vec2 dir) { return {-dir.y, dir.x}; }

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color transparent(Color c) { return {c.r, c.g, c.b, 0}; }

// Miter offsets (unit distance to the left) at every vertex of a line into `out`; joints
// sharper than the miter limit are capped so that spikes stay short. `out` is the caller's
// scratch (a steady frame reuses its capacity) and must not be `p`.
void miters(const std::vector<Vec2>& p, bool closed, std::vector<Vec2>& out) {
  size_t n = p.size();
  out.resize(n);
  auto segDir = [&](size_t i) { return normalized(p[(i + 1) % n] - p[i]); };
  for (size_t i = 0; i < n; ++i) {
    bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    Vec2 dPrev = hasPrev ? segDir((i + n - 1) % n) : Vec2{};
    Vec2 dNext = hasNext ? segDir(i) : Vec2{};
    if (!hasPrev) dPrev = dNext;
    if (!hasNext) dNext = dPrev;
    Vec2 nPrev = leftNormal(dPrev), nNext = leftNormal(dNext);
    Vec2 m = normalized(nPrev + nNext);
    if (m.length() == 0) m = nNext;  // a full turn back
    float cosHalf = m.x * nNext.x + m.y * nNext.y;
    float len = cosHalf > 0.25f ? 1 / cosHalf : 4.0f;
    out[i] = m * len;
  }
}

// Triangles and vertices of one draw call.
struct Mesh {
  std::vector<RenderVertex> v;
  std::vector<int> idx;
  int add(Vec2 p, Color c) {
    v.push_back({p.x, p.y, c});
    return static_cast<int>(v.size()) - 1;
  }
  void quad(int a, int b, int c, int d) { idx.insert(idx.end(), {a, b, c, a, c, d}); }
  void clear() {
    v.clear();
    idx.clear();
  }
};

// A band along a line: lanes at pixel offsets to the left of the line, each with a colour;
// quads between neighbouring lanes.
void band(Mesh& m, const std::vector<Vec2>& p, bool closed, std::span<const float> offsets,
          std::span<const Color> colors) {
  size_t n = p.size(), lanes = offsets.size();
  if (n < 2 || lanes < 2) return;
  thread_local std::vector<Vec2> mit;
  miters(p, closed, mit);
  int base = static_cast<int>(m.v.size());
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < lanes; ++k) m.add(p[i] + mit[i] * offsets[k], colors[k]);
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    int r0 = base + static_cast<int>(i * lanes), r1 = base + static_cast<int>(((i + 1) % n) * lanes);
    for (size_t k = 0; k + 1 < lanes; ++k)
      m.quad(r0 + int(k), r1 + int(k), r1 + int(k) + 1, r0 + int(k) + 1);
  }
}

// A solid line of half width `hw` pixels with feathered sides.
void solidLine(Mesh& m, const std::vector<Vec2>& p, bool closed, float hw, Color c) {
  const float f = 1.0f;
  const float offs[] = {-hw - f, -hw, hw, hw + f};
  const Color cols[] = {transparent(c), c, c, transparent(c)};
  band(m, p, closed, offs, cols);
}

// A filled polygon (pixel points, triangle indices) with a feather around its edge.
void filledPolygon(Mesh& m, const std::vector<Vec2>& p, const std::vector<int>& tris, Color c) {
  int base = static_cast<int>(m.v.size());
  for (Vec2 q : p) m.add(q, c);
  for (int i : tris) m.idx.push_back(base + i);
  float out = signedArea(p) > 0 ? -1.0f : 1.0f;  // the left side is inside for positive area
  const float offs[] = {0, out};
  const Color cols[] = {c, transparent(c)};
  band(m, p, true, offs, cols);
}

// The line moved `d` pixels to its left, into `out` (scratch of the caller's, not `p`).
const std::vector<Vec2>& offsetLine(const std::vector<Vec2>& p, bool closed, float d, std::vector<Vec2>& out) {
  miters(p, closed, out);
  for (size_t i = 0; i < p.size(); ++i) out[i] = p[i] + out[i] * d;
  return out;
}

// Lanes across a tube: the wall shade at the walls rising to the body colour in the middle
// as on a lit cylinder, with a light streak along the centre.
void tubeBand(Mesh& m, const std::vector<Vec2>& p, float hw, Color body, Color wall) {
  static const float ts[] = {-1, -0.85f, -0.6f, -0.3f, 0, 0.3f, 0.6f, 0.85f, 1};
  constexpr size_t kLanes = std::size(ts) + 2;
  Color light = lerp(body, Color{1, 1, 1, body.a}, 0.3f);
  float offs[kLanes];
  Color cols[kLanes];
  offs[0] = -hw - 1;
  cols[0] = transparent(wall);
  for (size_t i = 0; i < std::size(ts); ++i) {
    float t = ts[i];
    offs[i + 1] = t * hw;
    float k = std::sqrt(std::max(0.0f, 1 - t * t));
    Color c = lerp(wall, body, k);
    if (t == 0) c = light;
    cols[i + 1] = c;
  }
  offs[kLanes - 1] = hw + 1;
  cols[kLanes - 1] = transparent(wall);
  band(m, p, false, offs, cols);
}

// Each corner replaced by an arc tangent to both edges; the radius shrinks where an edge is
// too short to hold it (a thin bar's ends become half rounds).
std::vector<Vec2> RoundCorners(const std::vector<Vec2>& p, float radius) {
  const size_t n = p.size();
  if (radius <= 0 || n < 3) return p;
  std::vector<Vec2> out;
  out.reserve(n * 6);
  constexpr float kPi = 3.14159265f;
  for (size_t i = 0; i < n; ++i) {
    Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
    Vec2 a = prev - cur, b = next - cur;
    float la = a.length(), lb = b.length();
    if (la <= 0 || lb <= 0) continue;
    a = a * (1 / la), b = b * (1 / lb);
    float angle = std::acos(std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f));
    if (angle > kPi - 0.02f || angle < 0.02f) {
      out.push_back(cur);
      continue;
    }
    float tanHalf = std::tan(angle / 2);
    float d = std::min(radius / tanHalf, 0.45f * std::min(la, lb));
    float r = d * tanHalf;
    Vec2 t1 = cur + a * d, t2 = cur + b * d;
    Vec2 c = cur + normalized(a + b) * (r / std::sin(angle / 2));
    float a1 = std::atan2(t1.y - c.y, t1.x - c.x), a2 = std::atan2(t2.y - c.y, t2.x - c.x);
    float delta = a2 - a1;
    while (delta > kPi) delta -= 2 * kPi;
    while (delta < -kPi) delta += 2 * kPi;
    // Few points: each adds a bevel, an outline and a shadow piece to draw.
    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 5))));
    for (int k = 0; k <= steps; ++k) {
      float t = a1 + delta * static_cast<float>(k) / static_cast<float>(steps);
      out.push_back(c + Vec2{std::cos(t), std::sin(t)} * r);
    }
  }
  return out.size() >= 3 ? out : p;
}

// The direction of a shape's longest edge and its extent across it, in output pixels: the
// grain of wood, the streak of metal and glass run along it.
struct Axis {
  Vec2 along, across;  // unit vectors; `across` points towards the light
  float lo = 0, hi = 0;  // extent across
};
const Vec2 kLight = normalized(Vec2{-0.55f, -0.83f});  // from the upper left of the screen

Axis AxisOf(const std::vector<Vec2>& p) {
  Axis ax;
  float best = -1;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    Vec2 e = p[(i + 1) % n] - p[i];
    float l = e.length();
    if (l > best) best = l, ax.along = e * (1 / std::max(l, 1e-6f));
  }
  ax.across = leftNormal(ax.along);
  if (ax.across.x * kLight.x + ax.across.y * kLight.y < 0) ax.across = ax.across * -1;
  ax.lo = ax.hi = p.empty() ? 0 : p[0].x * ax.across.x + p[0].y * ax.across.y;
  for (Vec2 q : p) {
    float s = q.x * ax.across.x + q.y * ax.across.y;
    ax.lo = std::min(ax.lo, s), ax.hi = std::max(ax.hi, s);
  }
  return ax;
}

// A line along the axis at `f` of the way across (0 the shaded side, 1 the lit side), between
// `from` and `to` shares of its length inside the shape; convex shapes only (else nothing).
void FaceLine(Mesh& m, const std::vector<Vec2>& p, const Axis& ax, float f, float from, float to, float hw,
              Color c) {
  float s = ax.lo + (ax.hi - ax.lo) * f;
  Vec2 hit[2];
  int hits = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n];
    float da = a.x * ax.across.x + a.y * ax.across.y - s, db = b.x * ax.across.x + b.y * ax.across.y - s;
    if ((da < 0) == (db < 0)) continue;
    if (hits == 2) return;  // not convex
    hit[hits++] = a + (b - a) * (da / (da - db));
  }
  if (hits != 2) return;
  Vec2 a = hit[0] + (hit[1] - hit[0]) * from, b = hit[0] + (hit[1] - hit[0]) * to;
  if ((b - a).length() < 2) return;
  thread_local std::vector<Vec2> seg;
  seg.assign({a, b});
  solidLine(m, seg, false, hw, c);
}

}  // namespace

std::vector<int> TriangulatePolygon(const std::vector<Vec2>& pts) {
  std::vector<int> out;
  int n = static_cast<int>(pts.size());
  if (n < 3) return out;
  float area = signedArea(pts);
  if (std::fabs(area) < 1e-12f) return out;
  const bool ccw = area > 0;
  float scale = 0;
  for (Vec2 q : pts) scale = std::max({scale, std::fabs(q.x), std::fabs(q.y)});
  const float eps = 1e-7f * std::max(scale * scale, 1e-6f);

  std::vector<int> V(n);
  for (int i = 0; i < n; ++i) V[i] = i;
  auto turn = [&](int a, int b, int c) {
    float z = cross(pts[b] - pts[a], pts[c] - pts[b]);
    return ccw ? z : -z;
  };
  auto inside = [&](Vec2 p, int a, int b, int c) {
    // On the edge counts as inside, so that touching vertices block an ear.
    float d1 = cross(pts[b] - pts[a], p - pts[a]), d2 = cross(pts[c] - pts[b], p - pts[b]),
          d3 = cross(pts[a] - pts[c], p - pts[c]);
    if (!ccw) d1 = -d1, d2 = -d2, d3 = -d3;
    return d1 >= -eps && d2 >= -eps && d3 >= -eps;
  };
  while (V.size() > 3) {
    int m = static_cast<int>(V.size());
    bool clipped = false;
    for (int i = 0; i < m && !clipped; ++i) {
      int a = V[(i + m - 1) % m], b = V[i], c = V[(i + 1) % m];
      if (turn(a, b, c) <= eps) continue;
      bool blocked = false;
      for (int j = 0; j < m && !blocked; ++j) {
        int q = V[j];
        if (q == a || q == b || q == c) continue;
        if (pts[q] == pts[a] || pts[q] == pts[b] || pts[q] == pts[c]) continue;
        blocked = inside(pts[q], a, b, c);
      }
      if (blocked) continue;
      out.insert(out.end(), {a, b, c});
      V.erase(V.begin() + i);
      clipped = true;
    }
    if (clipped) continue;
    // No ear: drop a straight or reversed vertex if there is one, else clip anyway, so that
    // self-touching input still ends.
    int drop = 0;
    float best = turn(V[m - 1], V[0], V[1]);
    for (int i = 1; i < m; ++i) {
      float t = turn(V[i - 1], V[i], V[(i + 1) % m]);
      if (t < best) best = t, drop = i;
    }
    if (best > eps) out.insert(out.end(), {V[(drop + m - 1) % m], V[drop], V[(drop + 1) % m]});
    V.erase(V.begin() + drop);
  }
  if (turn(V[0], V[1], V[2]) > eps) out.insert(out.end(), {V[0], V[1], V[2]});
  return out;
}

const std::vector<Vec2>& ShapeRenderer::outline() const {
  if (cachedFor_ != points || cachedRadius_ != cornerRadius || (cachedTriangles_.empty() && !points.empty())) {
    cachedFor_ = points;
    cachedRadius_ = cornerRadius;
    cachedOutline_ = kind == "polygon" ? RoundCorners(points, cornerRadius) : points;
    cachedTriangles_ = TriangulatePolygon(cachedOutline_);
  }
  return cachedOutline_;
}

const std::vector<int>& ShapeRenderer::triangles() const {
  outline();
  return cachedTriangles_;
}

Bounds ShapeRenderer::bounds() const {
  const Transform& t = transform();
  float z = t.position().z;
  Vec2 ls = t.lossyScale();
  float s = std::max(std::fabs(ls.x), std::fabs(ls.y));
  // Scratch: the render pass asks every shape for its bounds each frame.
  thread_local std::vector<Vec2> w;
  w.clear();
  float pad = 0;
  if (kind == "circle") {
    Vec2 c = points.empty() ? Vec2{} : points[0];
    float r = radius;
    for (Vec2 d : {Vec2{-r, -r}, Vec2{r, -r}, Vec2{r, r}, Vec2{-r, r}}) w.push_back(t.TransformPoint(c + d));
    pad = 0;
  } else {
    for (Vec2 p : points) w.push_back(t.TransformPoint(p));
    if (kind == "tube") pad = width * 0.56f + 3 * outlineWidth;  // the rims stand out past the walls
    else if (kind == "polyline") pad = width * 0.5f + outlineWidth;
  }
  if (w.empty()) return {t.position(), {0, 0, 0}};
  Bounds b = Bounds::FromPoints(w.data(), static_cast<int>(w.size()), z);
  b.size.x += 2 * pad * s;
  b.size.y += 2 * pad * s;
  return b;
}

void ShapeRenderer::Draw(RenderContext& ctx) const {
  const Transform& t = transform();
  auto toPx = [&](Vec2 local) { return ctx.ToPixel(t.TransformPoint(local)); };
  Vec2 ls = t.lossyScale();
  // Pixels per local unit, for widths (an average where the scale is not uniform).
  float k = 0.5f * (ctx.scaleX * std::fabs(ls.x) + ctx.scaleY * std::fabs(ls.y));
  // Scratch kept from one shape to the next, so a steady frame reuses its capacity.
  thread_local Mesh m;
  thread_local std::vector<Vec2> px;
  m.clear();
  px.clear();
  bool closed = true;

  if (kind == "polygon" && made()) {
    if (points.size() < 3) return;
    for (Vec2 p : outline()) px.push_back(toPx(p));
    // The face: lit from above, `color` at the top shading to `color2` at the bottom.
    float top = px[0].y, bottom = px[0].y;
    for (Vec2 q : px) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    int base = static_cast<int>(m.v.size());
    for (Vec2 q : px) m.add(q, lerp(color, color2, bottom > top ? (q.y - top) / (bottom - top) : 0));
    for (int i : triangles()) m.idx.push_back(base + i);
    const float inside = signedArea(px) > 0 ? 1.0f : -1.0f;  // the left side is inside for positive area
    if (!(outlineWidth > 0 && outlineColor.a > 0)) {
      // A feather round the edge (an outline has its own).
      for (size_t i = 0, n = px.size(); i < n; ++i) {
        size_t j = (i + 1) % n;
        Color ci = m.v[static_cast<size_t>(base) + i].color, cj = m.v[static_cast<size_t>(base) + j].color;
        Vec2 out = leftNormal(normalized(px[j] - px[i])) * (-inside);
        int a = m.add(px[i], ci), b = m.add(px[j], cj);
        int c = m.add(px[j] + out, transparent(cj)), d = m.add(px[i] + out, transparent(ci));
        m.quad(a, b, c, d);
      }
    }
    Axis ax = AxisOf(px);
    const float thick = ax.hi - ax.lo;
    // The marks of the material, along the longest edge.
    if (material == "wood") {
      int lines = std::clamp(static_cast<int>(thick / 5), 0, 4);
      Color grain = lerp(color2, Color{0.2f, 0.1f, 0.04f, 1}, 0.45f);
      grain.a = 0.45f;
      for (int g = 0; g < lines; ++g) {
        float f = (static_cast<float>(g) + 0.5f) / static_cast<float>(lines);
        float wobble = 0.08f * std::sin(static_cast<float>(g) * 2.3f + px[0].x * 0.05f);
        FaceLine(m, px, ax, std::clamp(f + wobble, 0.15f, 0.85f), 0.03f + 0.05f * static_cast<float>(g % 2),
                 0.97f - 0.04f * static_cast<float>(g % 3), 0.45f, grain);
      }
    } else if (material == "metal") {
      FaceLine(m, px, ax, 0.7f, 0.02f, 0.98f, std::max(0.5f, thick * 0.07f), Color{1, 1, 1, 0.55f});
      if (thick > 9) FaceLine(m, px, ax, 0.3f, 0.04f, 0.96f, 0.5f, Color{0, 0, 0, 0.12f});
    } else if (material == "glass") {
      FaceLine(m, px, ax, 0.72f, 0.08f, 0.45f, std::max(0.6f, thick * 0.07f), Color{1, 1, 1, 0.75f});
      FaceLine(m, px, ax, 0.72f, 0.55f, 0.62f, std::max(0.6f, thick * 0.07f), Color{1, 1, 1, 0.6f});
    }
    // The bevel: a band inside the edge, light where the edge faces the light, dark where it
    // faces away, fading into the face.
    if (bevel > 0 && thick > 0) {
      float bpx = std::min(bevel * k, 0.32f * thick);
      thread_local std::vector<Vec2> innerScratch;
      const auto& inner = offsetLine(px, true, inside * bpx, innerScratch);
      for (size_t i = 0, n = px.size(); i < n; ++i) {
        size_t j = (i + 1) % n;
        Vec2 out = leftNormal(normalized(px[j] - px[i])) * (-inside);
        float lit = out.x * kLight.x + out.y * kLight.y;
        Color c = lit > 0 ? highlightColor : shadeColor;
        c.a *= std::min(1.0f, std::fabs(lit) * 1.3f);
        if (std::fabs(lit) < 0.2f) continue;  // edges the light grazes: too faint to draw
        int a = m.add(px[i], c), b = m.add(px[j], c);
        int cc = m.add(inner[j], transparent(c)), d = m.add(inner[i], transparent(c));
        m.quad(a, b, cc, d);
      }
    }
  } else if (kind == "polygon") {
    if (points.size() < 3) return;
    for (Vec2 p : points) px.push_back(toPx(p));
    filledPolygon(m, px, triangles(), color);
  } else if (kind == "circle") {
    Vec2 c = points.empty() ? Vec2{} : points[0];
    float rpx = radius * k;
    int n = std::clamp(static_cast<int>(2 * 3.14159265f * rpx / 3), 16, 256);
    for (int i = 0; i < n; ++i) {
      float a = 2 * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
      px.push_back(toPx(c + Vec2{std::cos(a), std::sin(a)} * radius));
    }
    thread_local std::vector<int> fan;
    fan.clear();
    for (int i = 1; i + 1 < n; ++i) fan.insert(fan.end(), {0, i, i + 1});
    filledPolygon(m, px, fan, color);
  } else if (kind == "tube" || kind == "polyline") {
    if (points.size() < 2) return;
    for (Vec2 p : points) px.push_back(toPx(p));
    closed = false;
    float hw = 0.5f * width * k;
    if (kind == "polyline") {
      solidLine(m, px, false, hw, color);
    } else {
      tubeBand(m, px, hw, color, color2);
    }
  } else {
    return;
  }

  // Outlines keep what is drawn equal to what collides: inside the edge of closed shapes,
  // outside the walls of tubes and lines (whose width is the clear inside).
  const bool outlined = outlineWidth > 0 && outlineColor.a > 0;
  const float ohw = std::max(0.5f * outlineWidth * k, 0.5f);
  const float hw = 0.5f * width * k;
  thread_local std::vector<Vec2> off1, off2;
  if (outlined) {
    if (closed) {
      float in = signedArea(px) > 0 ? 1.0f : -1.0f;
      solidLine(m, offsetLine(px, true, in * ohw, off1), true, ohw, outlineColor);
    } else {
      solidLine(m, offsetLine(px, false, hw + ohw, off1), false, ohw, outlineColor);
      solidLine(m, offsetLine(px, false, -hw - ohw, off1), false, ohw, outlineColor);
    }
  }

  if (kind == "tube") {
    // Rims: short collars at both open ends, standing out past the walls.
    const float rimHw = hw * 1.12f + (outlined ? 2 * ohw : 0);
    size_t n = px.size();
    auto rim = [&](Vec2 end, Vec2 inward) {
      Vec2 d = normalized(inward);
      if (d.length() == 0) return;
      thread_local std::vector<Vec2> seg, box;
      seg.assign({end, end + d * (0.45f * hw + ohw)});
      tubeBand(m, seg, rimHw, lerp(color, color2, 0.25f), color2);
      if (outlined) {
        const auto& a = offsetLine(seg, false, rimHw, off1);
        const auto& b = offsetLine(seg, false, -rimHw, off2);
        box.assign({a[0], a[1], b[1], b[0]});
        float in = signedArea(box) > 0 ? 1.0f : -1.0f;
        solidLine(m, offsetLine(box, true, in * ohw, off1), true, ohw, outlineColor);
      }
    };
    rim(px[0], px[1] - px[0]);
    rim(px[n - 1], px[n - 2] - px[n - 1]);
  }

  if (!m.idx.empty())
    ctx.backend.DrawTriangles(m.v.data(), static_cast<int>(m.v.size()), m.idx.data(),
                              static_cast<int>(m.idx.size()), 0);
}

bool ShapeRenderer::DrawShadow(RenderContext& ctx) const {
  if (shadowColor.a <= 0 || (shadowBlur <= 0 && shadowOffset.x == 0 && shadowOffset.y == 0)) return false;
  if (kind != "polygon" && kind != "tube") return false;
  if ((kind == "polygon" && points.size() < 3) || (kind == "tube" && points.size() < 2)) return false;
  Bounds b = bounds();
  b.center.x += shadowOffset.x, b.center.y += shadowOffset.y;
  b.size.x += 2 * shadowBlur, b.size.y += 2 * shadowBlur;
  if (!b.Intersects2D(ctx.view)) return false;
  const Transform& t = transform();
  Vec2 ls = t.lossyScale();
  float k = 0.5f * (ctx.scaleX * std::fabs(ls.x) + ctx.scaleY * std::fabs(ls.y));
  // The offset is in the world (down is down whatever the shape's turn).
  Vec2 shift{shadowOffset.x * ctx.scaleX, -shadowOffset.y * ctx.scaleY};
  float blur = std::max(1.0f, shadowBlur * k);
  thread_local Mesh m;
  thread_local std::vector<Vec2> px;
  m.clear();
  px.clear();
  if (kind == "polygon") {
    for (Vec2 p : outline()) px.push_back(ctx.ToPixel(t.TransformPoint(p)) + shift);
    int base = static_cast<int>(m.v.size());
    Color soft{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a};
    for (Vec2 q : px) m.add(q, soft);
    for (int i : triangles()) m.idx.push_back(base + i);
    float out = signedArea(px) > 0 ? -1.0f : 1.0f;
    const float offs[] = {0, out * blur};
    const Color cols[] = {soft, transparent(soft)};
    band(m, px, true, offs, cols);
  } else {
    for (Vec2 p : points) px.push_back(ctx.ToPixel(t.TransformPoint(p)) + shift);
    float ow = 0.5f * width * k + std::max(outlineWidth * k, 1.0f);
    const float offs[] = {-ow - blur, -ow, ow, ow + blur};
    const Color cols[] = {transparent(shadowColor), shadowColor, shadowColor, transparent(shadowColor)};
    band(m, px, false, offs, cols);
  }
  if (!m.idx.empty())
    ctx.backend.DrawTriangles(m.v.data(), static_cast<int>(m.v.size()), m.idx.data(),
                              static_cast<int>(m.idx.size()), 0);
  return true;
}

}  // namespace pf
