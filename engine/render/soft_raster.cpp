#include "engine/render/soft_raster.hpp"

#include <algorithm>
#include <cmath>

namespace pf::soft {

namespace {

// Vertices snap to a sixteenth of a pixel: the edge tests are then exact integers, so two
// triangles sharing an edge agree on every pixel along it.
constexpr int kSub = 16;

// x / 255 for x in 0..255*255, rounded.
inline uint32_t div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

struct Corner {
  int64_t x, y;            // subpixels
  float r, g, b, a, u, v;  // colour 0..255, texture coordinates in texels of the level drawn
};

// Pixel centres inside the edge p -> q have E >= bias: E > 0, or E == 0 on a top or left edge.
struct Edge {
  int64_t dx, dy, px, py, bias;
  void set(const Corner& p, const Corner& q) {
    dx = q.x - p.x, dy = q.y - p.y, px = p.x, py = p.y;
    bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : 1;
  }
  int64_t at(int64_t x, int64_t y) const { return dx * (y - py) - dy * (x - px); }
  int64_t stepX() const { return -dy * kSub; }
};

// The target's channel shifts as values of its own: a pixel written through a pointer could
// otherwise be the target's own fields as far as the compiler knows, and be read again each time.
struct Pixel {
  uint32_t rs, gs, bs, as;
  explicit Pixel(const Target& t)
      : rs(static_cast<uint32_t>(t.rShift)), gs(static_cast<uint32_t>(t.gShift)), bs(static_cast<uint32_t>(t.bShift)),
        as(static_cast<uint32_t>(t.aShift)) {}
  uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) const { return (r << rs) | (g << gs) | (b << bs) | (a << as); }
  // Straight-alpha "over", as SDL's blend mode: colour s*a + d*(1-a), alpha a + d*(1-a).
  void blend(uint32_t* p, uint32_t r, uint32_t g, uint32_t b, uint32_t a) const {
    if (a == 0) return;
    if (a >= 255) {
      *p = pack(r, g, b, 255);
      return;
    }
    uint32_t d = *p, k = 255 - a;
    *p = pack(div255(r * a + ((d >> rs) & 255) * k), div255(g * a + ((d >> gs) & 255) * k),
              div255(b * a + ((d >> bs) & 255) * k), a + div255(((d >> as) & 255) * k));
  }
};

inline uint32_t toChannel(float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 255.0f) + 0.5f); }

// Calls span(row pointer, first x, last x, values at the first pixel, their step per pixel) for
// each row of the triangle's pixels inside the clip. The first N of the values r, g, b, a, u, v
// are interpolated (none for a flat colour, four for colours, six with a texture).
template <int N, class Span>
void raster(const Target& t, Corner a, Corner b, Corner c, Span&& span) {
  int64_t area = Edge{b.x - a.x, b.y - a.y, a.x, a.y, 0}.at(c.x, c.y);
  if (area == 0) return;
  if (area < 0) std::swap(b, c), area = -area;
  Edge e[3];
  e[0].set(b, c), e[1].set(c, a), e[2].set(a, b);  // each weighs the corner opposite it
  int64_t minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
  int64_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
  int64_t px0 = std::max<int64_t>(t.x0, (minX >> 4) - 1), px1 = std::min<int64_t>(t.x1 - 1, (maxX >> 4) + 1);
  int64_t py0 = std::max<int64_t>(t.y0, (minY >> 4) - 1), py1 = std::min<int64_t>(t.y1 - 1, (maxY >> 4) + 1);
  if (px0 > px1 || py0 > py1) return;
  const int64_t sx0 = px0 * kSub + kSub / 2, sy0 = py0 * kSub + kSub / 2;
  // Each value is linear across the triangle: its value at the box's first pixel and its steps
  // per pixel along a row and down a column.
  double base[6 + 1] = {}, perX[6 + 1] = {}, perY[6 + 1] = {};
  float val[6 + 1] = {}, step[6 + 1] = {};
  if constexpr (N > 0) {
    const double inv = 1.0 / static_cast<double>(area);
    const Corner* w[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      const float f[6] = {w[k]->r, w[k]->g, w[k]->b, w[k]->a, w[k]->u, w[k]->v};
      double at = static_cast<double>(e[k].at(sx0, sy0)) * inv, dx = static_cast<double>(e[k].stepX()) * inv,
             dy = static_cast<double>(e[k].dx * kSub) * inv;
      for (int i = 0; i < N; ++i) base[i] += at * f[i], perX[i] += dx * f[i], perY[i] += dy * f[i];
    }
    for (int i = 0; i < N; ++i) step[i] = static_cast<float>(perX[i]);
  }
  const int64_t width = px1 - px0;
  int64_t E[3], S[3], D[3];
  double inverse[3];
  for (int k = 0; k < 3; ++k) {
    E[k] = e[k].at(sx0, sy0), S[k] = e[k].stepX(), D[k] = e[k].dx * kSub;
    inverse[k] = S[k] ? 1.0 / static_cast<double>(S[k]) : 0;
  }
  // Most rows of a thin triangle (an edge's feather) are a pixel or two: each row's span comes
  // from a multiplication, made exact by a check on each side, rather than a division.
  for (int64_t py = py0; py <= py1; ++py) {
    int64_t k0 = 0, k1 = width;
    for (int k = 0; k < 3; ++k) {
      const int64_t s = S[k], need = e[k].bias - E[k];  // E + s * i >= bias
      if (s == 0) {
        if (need > 0) k1 = -1;
        continue;
      }
      // The guess cut towards zero (one instruction; ceil and floor are calls or long sequences
      // on the base instruction set), made exact by the checks below.
      double guess = static_cast<double>(need) * inverse[k];
      if (!(guess > -1e15 && guess < 1e15)) guess = guess > 0 ? 1e15 : -1e15;
      int64_t i = static_cast<int64_t>(guess);
      if (s > 0) {  // the first i with s * i >= need
        while (s * i < need) ++i;
        while (s * (i - 1) >= need) --i;
        k0 = std::max(k0, i);
      } else {  // the last i with s * i >= need
        while (s * i < need) --i;
        while (s * (i + 1) >= need) ++i;
        k1 = std::min(k1, i);
      }
    }
    for (int k = 0; k < 3; ++k) E[k] += D[k];
    if (k0 > k1) continue;
    if constexpr (N > 0) {
      const double row = static_cast<double>(py - py0), col = static_cast<double>(k0);
      for (int i = 0; i < N; ++i) val[i] = static_cast<float>(base[i] + perY[i] * row + perX[i] * col);
    }
    auto* line = reinterpret_cast<uint32_t*>(t.pixels + py * t.pitch);
    span(line, static_cast<int>(px0 + k0), static_cast<int>(px0 + k1), val, step);
  }
}

template <class Draw>
void eachTriangle(const Target& t, const RenderVertex* v, int count, const int* idx, int n, float su, float sv,
                  Draw&& draw) {
  auto corner = [&](const RenderVertex& p) {
    return Corner{std::llround((p.x + t.offsetX) * kSub), std::llround((p.y + t.offsetY) * kSub),
                  p.color.r * 255, p.color.g * 255, p.color.b * 255, p.color.a * 255, p.u * su, p.v * sv};
  };
  int m = idx ? n : count;
  for (int i = 0; i + 2 < m; i += 3) {
    int ia = idx ? idx[i] : i, ib = idx ? idx[i + 1] : i + 1, ic = idx ? idx[i + 2] : i + 2;
    if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
    if (!std::isfinite(v[ia].x + v[ia].y + v[ib].x + v[ib].y + v[ic].x + v[ic].y)) continue;
    draw(corner(v[ia]), corner(v[ib]), corner(v[ic]));
  }
}

}  // namespace

void FillTriangles(const Target& t, const RenderVertex* v, int count, const int* idx, int n) {
  const Pixel px(t);
  eachTriangle(t, v, count, idx, n, 0, 0, [&](const Corner& a, const Corner& b, const Corner& c) {
    bool flat = a.r == b.r && a.r == c.r && a.g == b.g && a.g == c.g && a.b == b.b && a.b == c.b && a.a == b.a &&
                a.a == c.a;
    if (flat) {
      uint32_t r = toChannel(a.r), g = toChannel(a.g), bl = toChannel(a.b), al = toChannel(a.a);
      if (al == 0) return;
      if (al >= 255) {
        uint32_t solid = px.pack(r, g, bl, 255);
        raster<0>(t, a, b, c, [&](uint32_t* row, int x0, int x1, const float*, const float*) {
          std::fill(row + x0, row + x1 + 1, solid);
        });
        return;
      }
      // The source's share of each channel once for the whole triangle.
      const uint32_t k = 255 - al, sr = r * al, sg = g * al, sb = bl * al;
      raster<0>(t, a, b, c, [&](uint32_t* row, int x0, int x1, const float*, const float*) {
        for (uint32_t* p = row + x0; p <= row + x1; ++p) {
          uint32_t d = *p;
          *p = px.pack(div255(sr + ((d >> px.rs) & 255) * k), div255(sg + ((d >> px.gs) & 255) * k),
                       div255(sb + ((d >> px.bs) & 255) * k), al + div255(((d >> px.as) & 255) * k));
        }
      });
      return;
    }
    // Colours in 16.16 fixed point along a row, kept inside 0..255 (a pixel centre near an edge
    // lies a little beyond the corners' values).
    const bool opaque = a.a >= 254.5f && b.a >= 254.5f && c.a >= 254.5f;
    raster<4>(t, a, b, c, [&](uint32_t* row, int x0, int x1, const float* val, const float* step) {
      auto fixed = [](float f) { return static_cast<int32_t>(std::clamp(f, -1024.0f, 1024.0f) * 65536.0f); };
      int32_t r = fixed(val[0]) + 32768, g = fixed(val[1]) + 32768, bl = fixed(val[2]) + 32768,
              al = fixed(val[3]) + 32768;
      const int32_t dr = fixed(step[0]), dg = fixed(step[1]), db = fixed(step[2]), da = fixed(step[3]);
      auto ch = [](int32_t f) { return static_cast<uint32_t>(std::clamp(f >> 16, 0, 255)); };
      if (opaque) {
        for (int x = x0; x <= x1; ++x, r += dr, g += dg, bl += db) row[x] = px.pack(ch(r), ch(g), ch(bl), 255);
        return;
      }
      for (int x = x0; x <= x1; ++x, r += dr, g += dg, bl += db, al += da) px.blend(row + x, ch(r), ch(g), ch(bl), ch(al));
    });
  });
}

void TextureTriangles(const Target& t, const RenderVertex* v, int count, const int* idx, int n, const Image& im) {
  if (!im.rgba || im.w <= 0 || im.h <= 0) return;
  const Pixel px(t);
  const float w = static_cast<float>(im.w), h = static_cast<float>(im.h);
  eachTriangle(t, v, count, idx, n, w, h, [&](const Corner& a, const Corner& b, const Corner& c) {
    raster<6>(t, a, b, c, [&](uint32_t* row, int x0, int x1, const float* val, const float* step) {
      float r = val[0], g = val[1], bl = val[2], al = val[3], u = val[4], vv = val[5];
      for (int x = x0; x <= x1; ++x, r += step[0], g += step[1], bl += step[2], al += step[3], u += step[4],
               vv += step[5]) {
        // Bilinear over the four texels round the sample, weighted by their alpha (premultiplied).
        float fu = std::clamp(u - 0.5f, 0.0f, w - 1), fv = std::clamp(vv - 0.5f, 0.0f, h - 1);
        int tx = static_cast<int>(fu), ty = static_cast<int>(fv);
        float ax = fu - static_cast<float>(tx), ay = fv - static_cast<float>(ty);
        int tx1 = std::min(tx + 1, im.w - 1), ty1 = std::min(ty + 1, im.h - 1);
        const uint8_t* r0 = im.rgba + static_cast<size_t>(ty) * im.pitch;
        const uint8_t* r1 = im.rgba + static_cast<size_t>(ty1) * im.pitch;
        const uint8_t* q[4] = {r0 + tx * 4, r0 + tx1 * 4, r1 + tx * 4, r1 + tx1 * 4};
        const float k[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
        float sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = 0; i < 4; ++i) {
          float wa = k[i] * q[i][3];
          sa += wa, sr += wa * q[i][0], sg += wa * q[i][1], sb += wa * q[i][2];
        }
        if (sa <= 0) continue;
        float alpha = sa * al / 255.0f;  // texel alpha times the vertex alpha, 0..255
        if (alpha < 0.5f) continue;
        float norm = 1.0f / (sa * 255.0f);
        px.blend(row + x, toChannel(sr * norm * r), toChannel(sg * norm * g), toChannel(sb * norm * bl),
                 toChannel(alpha));
      }
    });
  });
}

void BlendRect(const Target& t, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
               bool targetHasAlpha) {
  const int x0 = std::max(t.x0, x + static_cast<int>(t.offsetX)), x1 = std::min(t.x1, x + static_cast<int>(t.offsetX) + w);
  const int y0 = std::max(t.y0, y + static_cast<int>(t.offsetY)), y1 = std::min(t.y1, y + static_cast<int>(t.offsetY) + h);
  if (x0 >= x1 || y0 >= y1) return;
  auto mul = [](uint32_t p, uint32_t q) { return p * q / 255; };
  const uint32_t inva = 255u - a;
  // What each byte of a pixel gains, and which bytes are kept (the spare byte of a format
  // without alpha is 0), by the byte's place: the loop then shifts by constants only.
  uint32_t add[4] = {}, keep[4] = {};
  auto place = [&](int shift, uint32_t value, uint32_t mask) {
    if (shift >= 0 && shift < 32 && shift % 8 == 0) add[shift / 8] = value, keep[shift / 8] = mask;
  };
  place(t.rShift, mul(r, a), 255), place(t.gShift, mul(g, a), 255), place(t.bShift, mul(b, a), 255);
  place(t.aShift, a, targetHasAlpha ? 255u : 0u);
  // x / 255 for x up to 255 * 255 without a division, so that the loop vectorises.
  auto div = [](uint32_t v) { return (v + 1 + (v >> 8)) >> 8; };
  for (int py = y0; py < y1; ++py) {
    auto* row = reinterpret_cast<uint32_t*>(t.pixels + static_cast<size_t>(py) * t.pitch);
    for (int px = x0; px < x1; ++px) {
      const uint32_t d = row[px];
      uint32_t out = 0;
      for (uint32_t j = 0; j < 4; ++j)
        out |= ((div(((d >> (8 * j)) & 255u) * inva) + add[j]) & keep[j]) << (8 * j);
      row[px] = out;
    }
  }
}

float TexelsPerPixel(const RenderVertex* v, int count, const int* idx, int n, int w, int h) {
  double tex = 0, pix = 0;
  int m = idx ? n : count;
  for (int i = 0; i + 2 < m; i += 3) {
    int ia = idx ? idx[i] : i, ib = idx ? idx[i + 1] : i + 1, ic = idx ? idx[i + 2] : i + 2;
    if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
    const RenderVertex &a = v[ia], &b = v[ib], &c = v[ic];
    pix += std::fabs(static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x));
    tex += std::fabs(static_cast<double>(b.u - a.u) * (c.v - a.v) - static_cast<double>(b.v - a.v) * (c.u - a.u)) *
           w * h;
  }
  if (!(pix > 0) || !(tex > 0)) return 1;
  return static_cast<float>(std::sqrt(tex / pix));
}

void Halve(const uint8_t* src, int w, int h, int pitch, std::vector<uint8_t>& out) {
  const int ow = (w + 1) / 2, oh = (h + 1) / 2;
  out.resize(static_cast<size_t>(ow) * oh * 4);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int xs[2] = {2 * x, std::min(2 * x + 1, w - 1)}, ys[2] = {2 * y, std::min(2 * y + 1, h - 1)};
      uint32_t sa = 0, sr = 0, sg = 0, sb = 0;
      for (int j : ys)
        for (int i : xs) {
          const uint8_t* p = src + static_cast<size_t>(j) * pitch + i * 4;
          sa += p[3], sr += p[0] * p[3], sg += p[1] * p[3], sb += p[2] * p[3];
        }
      uint8_t* o = out.data() + (static_cast<size_t>(y) * ow + x) * 4;
      if (sa == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      o[0] = static_cast<uint8_t>((sr + sa / 2) / sa), o[1] = static_cast<uint8_t>((sg + sa / 2) / sa);
      o[2] = static_cast<uint8_t>((sb + sa / 2) / sa), o[3] = static_cast<uint8_t>((sa + 2) / 4);
    }
}

}  // namespace pf::soft
