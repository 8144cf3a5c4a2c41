// Triangles on the software backend's own offscreen target (engine/render/soft_raster): where
// pixels land, that shared edges blend once, the clip, and textures drawn smaller and turned.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl_backend.hpp"
#include "engine/render/soft_raster.hpp"

namespace pf::soft_test {
namespace {

struct Px {
  int r, g, b, a;
};
using Shot = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

Shot read(SdlRenderBackend& b) {
  std::string err;
  Shot s(b.ReadPixels(err), SDL_FreeSurface);
  EXPECT_NE(s, nullptr) << err;
  return s;
}
Px at(const Shot& s, int x, int y) {
  const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;  // RGBA32
  return {p[0], p[1], p[2], p[3]};
}
bool near(Px p, Px q, int tol) {
  return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol &&
         std::abs(p.a - q.a) <= tol;
}
RenderVertex vtx(float x, float y, Color c, float u = 0, float v = 0) { return {x, y, c, u, v}; }

// A translucent shape of several triangles sharing edges at many slopes: every pixel inside
// is blended exactly once (none twice along a shared edge, none left out), so the inside is one
// even colour; outside nothing changes.
TEST(SoftRaster, SharedEdgesBlendOnceAndNothingOutsideChanges) {
  struct Case {
    const char* name;
    std::vector<RenderVertex> v;
    std::vector<int> idx;
  };
  const Color half{1, 0, 0, 0.5f};
  std::vector<RenderVertex> fan{vtx(32.3f, 31.7f, half)};
  std::vector<int> fanIdx;
  for (int i = 0; i < 11; ++i) {
    float a = static_cast<float>(i) * 6.2831853f / 11;
    fan.push_back(vtx(32.3f + 25 * std::cos(a), 31.7f + 25 * std::sin(a), half));
    fanIdx.insert(fanIdx.end(), {0, 1 + i, 1 + (i + 1) % 11});
  }
  const Case cases[] = {
      {"turned square, two triangles",
       {vtx(32, 4, half), vtx(60, 32.5f, half), vtx(31.5f, 60, half), vtx(4.25f, 31, half)},
       {0, 1, 2, 0, 2, 3}},
      {"fan of eleven round a centre", fan, fanIdx},
  };
  for (const Case& c : cases) {
    auto b = SdlRenderBackend::CreateOffscreen(64, 64);
    b->ClearTarget({0, 0, 0.5f, 1});
    b->DrawTriangles(c.v.data(), static_cast<int>(c.v.size()), c.idx.data(), static_cast<int>(c.idx.size()), 0);
    Shot s = read(*b);
    int inside = 0, wrong = 0;
    std::string first;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        Px p = at(s, x, y);
        bool bg = near(p, {0, 0, 128, 255}, 0), once = near(p, {128, 0, 64, 255}, 1);
        inside += once;
        if (!bg && !once && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    EXPECT_EQ(wrong, 0) << c.name << ": pixels neither untouched nor blended once, first at " << first;
    EXPECT_GT(inside, 900) << c.name;
  }
}

// Colours are interpolated across a triangle; the viewport moves it and the clip (inside the
// viewport) cuts it.
TEST(SoftRaster, ColoursInterpolateAndTheViewportAndClipHold) {
  {
    auto b = SdlRenderBackend::CreateOffscreen(90, 90);
    b->ClearTarget({0, 0, 0, 1});
    RenderVertex v[3] = {vtx(0, 0, {1, 0, 0, 1}), vtx(90, 0, {0, 1, 0, 1}), vtx(0, 90, {0, 0, 1, 1})};
    b->DrawTriangles(v, 3, nullptr, 0, 0);
    Shot s = read(*b);
    EXPECT_TRUE(near(at(s, 1, 1), {246, 4, 4, 255}, 3));
    EXPECT_TRUE(near(at(s, 29, 29), {85, 85, 85, 255}, 4));  // the centroid: a third of each
    EXPECT_TRUE(near(at(s, 86, 2), {3, 245, 7, 255}, 3));
    EXPECT_TRUE(near(at(s, 60, 60), {0, 0, 0, 255}, 0));  // beyond the hypotenuse
  }
  auto b = SdlRenderBackend::CreateOffscreen(64, 64);
  b->ClearTarget({0, 0, 0, 1});
  b->SetViewport(10, 10, 40, 40);
  b->SetClip(5, 5, 10, 10);
  RenderVertex v[3] = {vtx(-100, -100, {1, 1, 1, 1}), vtx(300, -100, {1, 1, 1, 1}), vtx(-100, 300, {1, 1, 1, 1})};
  b->DrawTriangles(v, 3, nullptr, 0, 0);
  b->SetClip(0, 0, 0, 0);
  b->SetViewport(0, 0, 0, 0);
  Shot s = read(*b);
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      bool in = x >= 15 && x < 25 && y >= 15 && y < 25;
      wrong += !near(at(s, x, y), in ? Px{255, 255, 255, 255} : Px{0, 0, 0, 255}, 0);
    }
  EXPECT_EQ(wrong, 0);
}

// A big texture drawn small and turned (a sprite far from its raster size, rotating): each
// pixel is a filtered mean of the texels under it, not one texel picked at random. Texels that
// are fully transparent do not darken what they border.
TEST(SoftRaster, TexturesDrawnSmallAndTurnedAreFilteredNotPicked) {
  constexpr int kTex = 256;
  struct Case {
    const char* name;
    bool checks;   // one-texel black and white checks (else a white disc on transparent black)
    Color under;   // the target's colour
    Px want;       // every pixel well inside the quad
    int tol;
  };
  const Case cases[] = {
      {"one-texel checks average to grey", true, {0, 0, 1, 1}, {128, 128, 128, 255}, 24},
      {"a white disc's transparent surround adds nothing dark", false, {1, 1, 1, 1}, {255, 255, 255, 255}, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rgba(kTex * kTex * 4);
    for (int y = 0; y < kTex; ++y)
      for (int x = 0; x < kTex; ++x) {
        uint8_t* p = &rgba[(y * kTex + x) * 4];
        if (c.checks) {
          uint8_t k = (x + y) % 2 ? 255 : 0;
          p[0] = p[1] = p[2] = k, p[3] = 255;
        } else {
          bool in = std::hypot(x - kTex / 2 + 0.5, y - kTex / 2 + 0.5) < kTex * 0.4;
          p[0] = p[1] = p[2] = in ? 255 : 0, p[3] = in ? 255 : 0;
        }
      }
    auto b = SdlRenderBackend::CreateOffscreen(64, 64);
    b->ClearTarget(c.under);
    TextureId tex = b->CreateTexture(kTex, kTex, rgba.data());
    // About a sixth of the texture's size, turned by 30 degrees about the middle.
    const float h = 22, co = std::cos(0.5236f) * h, si = std::sin(0.5236f) * h;
    Vec2 q[4] = {{32 - co + si, 32 - si - co}, {32 + co + si, 32 + si - co}, {32 + co - si, 32 + si + co},
                 {32 - co - si, 32 - si + co}};
    b->DrawQuad(q, tex, {1, 1, 1, 1});
    Shot s = read(*b);
    int checked = 0, wrong = 0;
    std::string first;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // Inside the quad by more than two pixels (the disc: anywhere, its surround adds nothing).
        float dx = static_cast<float>(x) + 0.5f - 32, dy = static_cast<float>(y) + 0.5f - 32;
        float u = (dx * co + dy * si) / (h * h), v = (-dx * si + dy * co) / (h * h);
        if (c.checks && (std::fabs(u) > 1 - 2 / h || std::fabs(v) > 1 - 2 / h)) continue;
        ++checked;
        Px p = at(s, x, y);
        if (!near(p, c.want, c.tol) && wrong++ == 0)
          first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p.r) + " " +
                  std::to_string(p.g) + " " + std::to_string(p.b);
      }
    EXPECT_GT(checked, 500) << c.name;
    EXPECT_EQ(wrong, 0) << c.name << ", first at " << first;
  }
}

}  // namespace
}  // namespace pf::soft_test
