/*
 * Pours small round bodies into a region and draws them together as one smooth blob. With no pour
 * rate Start releases the whole count at once; otherwise Update releases them over game time, and
 * both go through PourOne, which counts them in poured_. Draw sums a bump per particle into a grid
 * sized from bounds(), and FieldContour cuts that grid into triangles at three thresholds.
 * Particles are held as links that can go dead, so drawing and bounds skip missing or inactive
 * ones.
 */
#include "engine/physics/liquid.hpp"
#include "engine/core/content_limits.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.hpp"

namespace pf {

PF_REGISTER_COMPONENT(LiquidSpawner, [](auto& t) {
  t.field("particleCount", &LiquidSpawner::particleCount);
  t.field("particleRadius", &LiquidSpawner::particleRadius);
  t.field("area", &LiquidSpawner::area);
  t.field("pourRate", &LiquidSpawner::pourRate);
  t.field("density", &LiquidSpawner::density);
  t.field("friction", &LiquidSpawner::friction);
  t.field("blobScale", &LiquidSpawner::blobScale);
  t.field("fillColor", &LiquidSpawner::fillColor);
  // The member is inherited, so its pointer has the base class's type and needs the cast to match
  // this component.
  t.field("sortingOrder", static_cast<int LiquidSpawner::*>(&LiquidSpawner::sortingOrder));
  t.validate([](const LiquidSpawner& l, LoadContext& ctx) {
    if (l.particleCount < 0 || l.particleCount > kMaxLiquidParticles)
      ctx.fail("LiquidSpawner.particleCount must be 0 to " + std::to_string(kMaxLiquidParticles));
    // Sizes a board can hold, so that the rows and columns of the spawn grid are counts.
    if (!(l.particleRadius >= 0.01f && l.particleRadius <= 10))
      ctx.fail("LiquidSpawner.particleRadius must be 0.01 to 10");
    // Written as !(x <= limit) so that NaN, which fails every ordered comparison, is refused too.
    if (!(l.area.x <= 1000) || !(l.area.y <= 1000)) ctx.fail("LiquidSpawner.area must be at most 1000 on both axes");
    if (!(l.particleRadius > 0)) ctx.fail("LiquidSpawner.particleRadius must be greater than 0");
    if (!(l.area.x > 0) || !(l.area.y > 0)) ctx.fail("LiquidSpawner.area must be greater than 0 on both axes");
    if (l.pourRate < 0) ctx.fail("LiquidSpawner.pourRate must not be negative");
    if (!(l.density > 0)) ctx.fail("LiquidSpawner.density must be greater than 0");
    if (!(l.blobScale >= 1)) ctx.fail("LiquidSpawner.blobScale must be at least 1");
  });
});

// The particle list, count and clock are left at their defaults, so the copy starts unpoured. A
// new setting must be added here by hand or copies lose it.
LiquidSpawner::LiquidSpawner(const LiquidSpawner& o)
    : Renderer(o), particleCount(o.particleCount), particleRadius(o.particleRadius), area(o.area),
      pourRate(o.pourRate), density(o.density), friction(o.friction), blobScale(o.blobScale),
      fillColor(o.fillColor) {
  sortingOrder = o.sortingOrder;
}

void LiquidSpawner::Start() {
  if (pourRate > 0) return;
  while (poured_ < particleCount) PourOne();
}

// The clock carries fractions between frames. At 20 per second and 0.016 s frames it gains 0.32 a
// frame, so the fourth frame reaches 1.28, pours one and keeps 0.28. A long frame pours several.
void LiquidSpawner::Update() {
  if (pourRate <= 0 || poured_ >= particleCount) return;
  pourClock_ += Time::deltaTime * pourRate;
  while (pourClock_ >= 1 && poured_ < particleCount) {
    pourClock_ -= 1;
    PourOne();
  }
}

void LiquidSpawner::PourOne() {
  // Particles fill the region row by row from the bottom (all at once) or drop in turn from
  // its top row (pouring), never overlapping at birth.
  float r = particleRadius, d = 2 * r;
  // Clamped as a float: a region far wider than a particle would overflow the int.
  float fit = area.x / d;
  // At least one column is kept, so the modulo and division below never see zero.
  int cols = fit >= 1 ? static_cast<int>(std::min(fit, static_cast<float>(std::max(1, particleCount)))) : 1;
  int i = poured_;
  int col = i % cols, row = i / cols;
  // Odd rows are staggered by what room the region leaves, never past its side.
  float slack = std::min(r * 0.5f, area.x - static_cast<float>(cols) * d);
  // With the default size and radius there are 5 columns and no slack. Particle 7 is in column 2,
  // row 1, at x = -1 + 0.2 + 0.8 = 0 and, when not pouring, y = -0.5 + 0.2 + 0.4 = 0.1.
  float x = -area.x / 2 + r + col * d + ((row % 2) ? slack : 0.0f);
  float y = pourRate > 0 ? area.y / 2 - r : -area.y / 2 + r + row * d;
  Vec2 world = transform().TransformPoint({x, y});

  GameObject* p = scene()->CreateObject(gameObject()->name() + "Drop" + std::to_string(i), gameObject());
  p->setTag(gameObject()->tag());
  p->transform.setPosition({world.x, world.y, transform().position().z});
  // The rigidbody is added before the collider, because an attaching collider looks for the
  // nearest rigidbody and would otherwise settle on another body.
  auto* rb = p->AddComponent<Rigidbody2D>();
  rb->setLinearDrag(0.2f);
  rb->setFixedRotation(true);
  auto* col2 = p->AddComponent<CircleCollider2D>();
  col2->setRadius(r);
  col2->setFriction(friction);
  col2->setDensity(density);
  col2->setBounciness(0);
  particles_.push_back(Link<GameObject>(p));
  ++poured_;
}

// Boxes the live particles' centres, then widens by the drawn reach on each side: one default
// particle gives 0.38 * 2 = 0.76. With none left the size is zero, which Draw takes as nothing to
// draw.
Bounds LiquidSpawner::bounds() const {
  float reach = particleRadius * blobScale;
  bool any = false;
  Vec2 lo{}, hi{};
  for (const auto& l : particles_) {
    GameObject* p = l.get();
    if (!p || !p->activeInHierarchy()) continue;
    Vec3 q = p->transform.position();
    if (!any) {
      lo = hi = {q.x, q.y};
      any = true;
    }
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  Vec3 z = transform().position();
  if (!any) return {z, {0, 0, 0}};
  return {{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, z.z}, {hi.x - lo.x + 2 * reach, hi.y - lo.y + 2 * reach, 0}};
}

namespace {

Vec2 Lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

// Needs cols * rows samples in field. Fewer than two columns or rows make no cell, so the result
// is empty.
std::vector<Vec2> FieldContour(const std::vector<float>& field, int cols, int rows, Vec2 origin, float cell,
                               float threshold) {
  std::vector<Vec2> tris;
  auto at = [&](int x, int y) { return field[static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x)]; };
  for (int y = 0; y + 1 < rows; ++y) {
    for (int x = 0; x + 1 < cols; ++x) {
      // Corners counter-clockwise from the lower left.
      Vec2 p[4] = {{origin.x + x * cell, origin.y + y * cell},
                   {origin.x + (x + 1) * cell, origin.y + y * cell},
                   {origin.x + (x + 1) * cell, origin.y + (y + 1) * cell},
                   {origin.x + x * cell, origin.y + (y + 1) * cell}};
      float v[4] = {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y + 1)};
      int inside = 0;
      for (float f : v) inside += f >= threshold;
      if (inside == 0) continue;
      // The cell's part inside the region: its inside corners and the crossings of its edges,
      // in order around the cell. The polygon is convex, so a fan fills it.
      Vec2 poly[8];
      // Two opposite corners inside give the most points, 2 corners and 4 crossings, so 6 of the 8
      // slots. That case is joined across the middle of the cell.
      int n = 0;
      for (int k = 0; k < 4; ++k) {
        int k2 = (k + 1) % 4;
        bool in1 = v[k] >= threshold, in2 = v[k2] >= threshold;
        if (in1) poly[n++] = p[k];
        // One end is at or above the threshold and the other below, so the divisor cannot be zero.
        // Values 0.1 and 0.5 with threshold 0.3 cross halfway, at 0.5.
        if (in1 != in2) poly[n++] = Lerp(p[k], p[k2], (threshold - v[k]) / (v[k2] - v[k]));
      }
      // A fan of n points gives n - 2 triangles; a single inside corner yields 3 points and one
      // triangle.
      for (int k = 1; k + 1 < n; ++k) {
        tris.push_back(poly[0]);
        tris.push_back(poly[k]);
        tris.push_back(poly[k + 1]);
      }
    }
  }
  return tris;
}

void LiquidSpawner::Draw(RenderContext& ctx) const {
  if (fillColor.a <= 0) return;
  Bounds b = bounds();
  if (b.size.x <= 0) return;
  if (!b.Intersects2D(ctx.view)) return;
  float reach = particleRadius * blobScale;
  float cell = particleRadius * 0.5f;
  Vec3 lo = b.min();
  // Starting one cell outside the bounds leaves a border of samples below the thresholds, so the
  // outline can close there.
  Vec2 origin{lo.x - cell, lo.y - cell};
  // The cap bounds the memory and work of one draw to 400 by 400 samples.
  int cols = std::min(400, static_cast<int>(b.size.x / cell) + 3);
  int rows = std::min(400, static_cast<int>(b.size.y / cell) + 3);
  // Each particle adds a smooth bump of compact support; the body is where the bumps add up.
  std::vector<float> field(static_cast<size_t>(cols) * static_cast<size_t>(rows), 0.0f);
  // Limits each particle to the samples near it: a reach of 0.38 over cells of 0.1 gives 4 cells
  // either way.
  int span = static_cast<int>(std::ceil(reach / cell));
  float inv = 1 / (reach * reach);
  for (const auto& l : particles_) {
    GameObject* p = l.get();
    if (!p || !p->activeInHierarchy()) continue;
    Vec3 q = p->transform.position();
    int cx = static_cast<int>((q.x - origin.x) / cell), cy = static_cast<int>((q.y - origin.y) / cell);
    for (int y = std::max(0, cy - span); y <= std::min(rows - 1, cy + span); ++y)
      for (int x = std::max(0, cx - span); x <= std::min(cols - 1, cx + span); ++x) {
        float dx = origin.x + x * cell - q.x, dy = origin.y + y * cell - q.y;
        float t = 1 - (dx * dx + dy * dy) * inv;
        // The bump is 1 at the centre and 0.75 * 0.75 = 0.5625 at half the reach. Beyond the reach
        // t is negative and must be skipped, since squaring would make it positive again.
        if (t > 0) field[static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x)] += t * t;
      }
  }
  auto draw = [&](float threshold, Color c) {
    std::vector<Vec2> tris = FieldContour(field, cols, rows, origin, cell, threshold);
    if (tris.empty()) return;
    std::vector<RenderVertex> verts;
    verts.reserve(tris.size());
    for (Vec2 w : tris) {
      Vec2 px = ctx.ToPixel(w);
      verts.push_back({px.x, px.y, c, 0, 0});
    }
    ctx.backend.DrawTriangles(verts.data(), static_cast<int>(verts.size()), nullptr, 0, 0);
  };
  // A darker rim just outside the body, then the body, then a light sheen near its top.
  Color rim{fillColor.r * 0.62f, fillColor.g * 0.62f, fillColor.b * 0.62f, fillColor.a};
  // Lower thresholds cover more, so the order matters: each later layer is painted over the one
  // before. For a lone particle with reach 0.38 the radii are about 0.29, 0.26 and 0.09.
  draw(0.16f, rim);
  draw(0.3f, fillColor);
  Color sheen{std::min(1.0f, fillColor.r * 0.5f + 0.5f), std::min(1.0f, fillColor.g * 0.5f + 0.5f),
              std::min(1.0f, fillColor.b * 0.5f + 0.5f), fillColor.a * 0.55f};
  draw(0.9f, sheen);
}

}  // namespace pf
