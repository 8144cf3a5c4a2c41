#pragma once
// A light 2D liquid: a region pours small dynamic particles, each carrying the spawner's tag
// (so poison or lava flows, pools and meets balls, drums, portals and cups under the tag
// rules), drawn together as one smooth body in the spawner's fill colour.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/render_context.hpp"

namespace pf {

class LiquidSpawner : public Renderer {
 public:
  int particleCount = 20;       // a board's liquid should not outnumber its balls
  float particleRadius = 0.2f;  // physical radius of one particle
  Vec2 area{2, 1};              // spawn region, centred on the object
  float pourRate = 0;           // particles per second of game time; 0 pours all at start
  float density = 1;
  float friction = 0.02f;
  float blobScale = 1.9f;       // drawn reach of a particle, in particle radii
  Color fillColor{0.3f, 0.85f, 0.25f, 0.9f};

  LiquidSpawner() = default;
  LiquidSpawner(const LiquidSpawner& o);  // a copy pours its own particles

  Color GetFillColor() const { return fillColor; }
  void SetFillColor(Color c) { fillColor = c; }
  // The particles poured so far (some may have been switched off or destroyed since).
  const std::vector<Link<GameObject>>& particles() const { return particles_; }
  int poured() const { return poured_; }

  void Start() override;
  void Update() override;
  Bounds bounds() const override;
  void Draw(RenderContext& ctx) const override;

 private:
  void PourOne();
  std::vector<Link<GameObject>> particles_;
  int poured_ = 0;
  float pourClock_ = 0;
};

// The filled outline of a scalar field's region at or above `threshold`, by marching squares
// over a grid of `cols` x `rows` samples (row-major, spacing `cell`, first sample at
// `origin`): triangles, three points each.
std::vector<Vec2> FieldContour(const std::vector<float>& field, int cols, int rows, Vec2 origin, float cell,
                               float threshold);

}  // namespace pf
