#include "engine/render/sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/render/soft_raster.hpp"

namespace pf {

namespace {
Uint8 toByte(float f) { return static_cast<Uint8>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// SDL 2.26's software renderer maps a textured triangle in 32-bit fixed point: a texel coordinate
// times eight times the triangle's area in pixels must stay under 2^31, or the triangle comes out
// shifted and sheared against its neighbour (or reads outside the texture). Half of that limit:
constexpr double kSoftwareTexelArea = 1 << 27;
constexpr int kMaxPieces = 64;  // per edge; only triangles far larger than any target get there

// Pieces per edge so that no triangle of the call passes the limit; 1 when none does.
int softwarePieces(const std::vector<SDL_Vertex>& v, const int* idx, int n, int texW, int texH) {
  double worst = 0;
  for (int i = 0; i + 2 < n; i += 3) {
    const SDL_Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
    double area = std::fabs(static_cast<double>(b.position.x - a.position.x) * (c.position.y - a.position.y) -
                            static_cast<double>(b.position.y - a.position.y) * (c.position.x - a.position.x)) / 2;
    double texel = 1;
    for (const SDL_Vertex* p : {&a, &b, &c})
      texel = std::max({texel, std::fabs(static_cast<double>(p->tex_coord.x)) * texW + 1,
                        std::fabs(static_cast<double>(p->tex_coord.y)) * texH + 1});
    worst = std::max(worst, area * texel);
  }
  if (!(worst > kSoftwareTexelArea)) return 1;
  return std::min(kMaxPieces, static_cast<int>(std::ceil(std::sqrt(worst / kSoftwareTexelArea))));
}

// Each triangle as pieces² smaller ones on an even grid. A point on an edge comes out bit for
// bit the same from both triangles that share the edge (the weighted sums of pixel and texture
// coordinates are exact in double, so their order does not matter): the pieces leave no cracks.
void splitTriangles(const std::vector<SDL_Vertex>& v, const int* idx, int n, int pieces,
                    std::vector<SDL_Vertex>& outV, std::vector<int>& outIdx) {
  const double k = pieces;
  auto mix = [k](double p, double q, double r, double wp, double wq, double wr) {
    return static_cast<float>((p * wp + q * wq + r * wr) / k);
  };
  auto row = [pieces](int a) { return a * (pieces + 1) - a * (a - 1) / 2; };  // first grid point of row a
  for (int i = 0; i + 2 < n; i += 3) {
    const SDL_Vertex &A = v[idx[i]], &B = v[idx[i + 1]], &C = v[idx[i + 2]];
    int base = static_cast<int>(outV.size());
    for (int a = 0; a <= pieces; ++a)
      for (int b = 0; b + a <= pieces; ++b) {
        double wa = pieces - a - b, wb = a, wc = b;
        auto m = [&](double p, double q, double r) { return mix(p, q, r, wa, wb, wc); };
        auto byte = [&](Uint8 p, Uint8 q, Uint8 r) { return static_cast<Uint8>(m(p, q, r) + 0.5f); };
        outV.push_back({{m(A.position.x, B.position.x, C.position.x), m(A.position.y, B.position.y, C.position.y)},
                        {byte(A.color.r, B.color.r, C.color.r), byte(A.color.g, B.color.g, C.color.g),
                         byte(A.color.b, B.color.b, C.color.b), byte(A.color.a, B.color.a, C.color.a)},
                        {m(A.tex_coord.x, B.tex_coord.x, C.tex_coord.x), m(A.tex_coord.y, B.tex_coord.y, C.tex_coord.y)}});
      }
    auto at = [&](int a, int b) { return base + row(a) + b; };
    for (int a = 0; a < pieces; ++a)
      for (int b = 0; b + a < pieces; ++b) {
        outIdx.insert(outIdx.end(), {at(a, b), at(a + 1, b), at(a, b + 1)});
        if (b + a + 1 < pieces) outIdx.insert(outIdx.end(), {at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)});
      }
  }
}
bool allOpaque(const uint8_t* rgba, int w, int h) {
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < n; ++i)
    if (rgba[i * 4 + 3] != 255) return false;
  return true;
}

// The corners of an upright quad as the backend's DrawQuad gives them (top-left, top-right,
// bottom-right, bottom-left, two triangles 0-1-2 and 0-2-3), or false.
bool uprightQuad(const RenderVertex* v, int count, const int* idx, int n) {
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  if (count != 4 || !idx || n != 6 || !std::equal(idx, idx + 6, kQuad)) return false;
  const RenderVertex &a = v[0], &b = v[1], &c = v[2], &d = v[3];
  return a.y == b.y && c.y == d.y && a.x == d.x && b.x == c.x;
}

// One untextured triangle as pieces whose bounding boxes the triangle fills well enough (see
// DrawTriangles): split at the middle of its longest edge, colours mixed there.
void splitSliver(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth, std::vector<SDL_Vertex>& v,
                 std::vector<int>& idx) {
  constexpr float kSmallBox = 256;  // px: not worth splitting
  constexpr int kMaxDepth = 8;
  float x0 = std::min({a.position.x, b.position.x, c.position.x}), x1 = std::max({a.position.x, b.position.x, c.position.x});
  float y0 = std::min({a.position.y, b.position.y, c.position.y}), y1 = std::max({a.position.y, b.position.y, c.position.y});
  float box = (x1 - x0) * (y1 - y0);
  float area = std::fabs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                         (b.position.y - a.position.y) * (c.position.x - a.position.x)) / 2;
  if (depth >= kMaxDepth || box <= kSmallBox || box <= 4 * area) {
    int base = static_cast<int>(v.size());
    v.push_back(a), v.push_back(b), v.push_back(c);
    idx.insert(idx.end(), {base, base + 1, base + 2});
    return;
  }
  auto len = [](const SDL_Vertex& p, const SDL_Vertex& q) {
    float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
    return dx * dx + dy * dy;
  };
  auto mid = [](const SDL_Vertex& p, const SDL_Vertex& q) {
    auto m = [](Uint8 s, Uint8 t) { return static_cast<Uint8>((s + t + 1) / 2); };
    return SDL_Vertex{{(p.position.x + q.position.x) / 2, (p.position.y + q.position.y) / 2},
                      {m(p.color.r, q.color.r), m(p.color.g, q.color.g), m(p.color.b, q.color.b), m(p.color.a, q.color.a)},
                      {(p.tex_coord.x + q.tex_coord.x) / 2, (p.tex_coord.y + q.tex_coord.y) / 2}};
  };
  float ab = len(a, b), bc = len(b, c), ca = len(c, a);
  if (ab >= bc && ab >= ca) {
    SDL_Vertex m = mid(a, b);
    splitSliver(a, m, c, depth + 1, v, idx), splitSliver(m, b, c, depth + 1, v, idx);
  } else if (bc >= ca) {
    SDL_Vertex m = mid(b, c);
    splitSliver(a, b, m, depth + 1, v, idx), splitSliver(a, m, c, depth + 1, v, idx);
  } else {
    SDL_Vertex m = mid(c, a);
    splitSliver(a, b, m, depth + 1, v, idx), splitSliver(m, b, c, depth + 1, v, idx);
  }
}

bool sameColor(const Color& p, const Color& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
constexpr int kSequence[6] = {0, 1, 2, 3, 4, 5};
constexpr int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};
}  // namespace

void UseNativeFramebufferForSoftware() {
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (driver && SDL_strcasecmp(driver, "software") == 0)
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateOffscreen(int w, int h, uint32_t format) {
  if (w <= 0 || h <= 0) throw std::runtime_error("offscreen size must be positive");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format ? format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
  if (!s) throw std::runtime_error(std::string("cannot create an offscreen surface: ") + SDL_GetError());
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    SDL_FreeSurface(s);
    throw std::runtime_error(std::string("cannot create a software renderer: ") + SDL_GetError());
  }
  auto b = std::make_unique<SdlRenderBackend>(r);
  b->surface_ = s;
  return b;
}

SdlRenderBackend::~SdlRenderBackend() {
  for (auto& [id, t] : textures_) {
    dropCopies(t);
    SDL_DestroyTexture(t.texture);
  }
  if (surface_) {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
}

int SdlRenderBackend::width() const {
  if (vpW_ > 0) return vpW_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderBackend::height() const {
  if (vpW_ > 0) return vpH_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

TextureId SdlRenderBackend::CreateTexture(int w, int h, const uint8_t* rgba) {
  // Where the software renderer draws (offscreen or a window), a texture's pixels are read back
  // for drawing it (drawOwn): it lets a streaming texture be locked, which hands out its pixels.
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                     (surface_ || software_) ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return 0;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (rgba) SDL_UpdateTexture(t, nullptr, rgba, w * 4);
  TextureId id = nextId_++;
  textures_[id] = {t, w, h, rgba && allOpaque(rgba, w, h)};
  return id;
}

void SdlRenderBackend::UpdateTexture(TextureId tex, const uint8_t* rgba) {
  auto it = textures_.find(tex);
  if (it == textures_.end() || !rgba) return;
  SDL_UpdateTexture(it->second.texture, nullptr, rgba, it->second.w * 4);
  dropCopies(it->second);
  it->second.mips.clear();
  it->second.opaque = allOpaque(rgba, it->second.w, it->second.h);
}

void SdlRenderBackend::DestroyTexture(TextureId tex) {
  auto it = textures_.find(tex);
  if (it == textures_.end()) return;
  dropCopies(it->second);
  SDL_DestroyTexture(it->second.texture);
  textures_.erase(it);
}

void SdlRenderBackend::DrawTriangles(const RenderVertex* v, int count, const int* indices, int indexCount,
                                     TextureId tex) {
  if (count <= 0) return;
  // A quad as six corners of two triangles (a b c, a c d), as the interface sends its pictures:
  // the same two triangles as four corners, so that the rectangle and copy calls below take it.
  if (count == 6 && (!indices || (indexCount == 6 && std::equal(indices, indices + 6, kSequence)))) {
    auto same = [](const RenderVertex& p, const RenderVertex& q) {
      return p.x == q.x && p.y == q.y && p.u == q.u && p.v == q.v && sameColor(p.color, q.color);
    };
    if (same(v[3], v[0]) && same(v[4], v[2])) {
      const RenderVertex quad[4] = {v[0], v[1], v[2], v[5]};
      DrawTriangles(quad, 4, kQuadCorners, 6, tex);
      return;
    }
  }
  Tex* t = nullptr;
  if (tex) {
    auto it = textures_.find(tex);
    if (it == textures_.end()) return;  // a stale id draws nothing rather than a white shape
    t = &it->second;
  }
  if (!(t && software_)) FlushBackground();  // else the copy below may hide it
  if (!t && fillRect(v, count, indices, indexCount)) return;
  // Where the software renderer draws, triangles are drawn by drawOwn, also a tinted picture
  // (text, a faded image): SDL blends a colour-modulated copy pixel by pixel through its
  // generic blitter, fills each pixel of a triangle's box with a division per channel, and
  // blends a translucent triangle through a scratch surface of its box.
  auto tinted = [&] {
    for (int i = 0; i < count; ++i)
      if (!sameColor(v[i].color, Color{1, 1, 1, 1})) return true;
    return false;
  };
  SDL_Surface* own = ownSurface();
  if (t && software_ && !(own && tinted()) && softwareBlit(v, count, indices, indexCount, *t)) return;
  FlushBackground();
  if (own && drawOwn(own, v, count, indices, indexCount, t)) return;
  thread_local std::vector<SDL_Vertex> sv;
  sv.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    sv[i] = {{v[i].x, v[i].y},
             {toByte(v[i].color.r), toByte(v[i].color.g), toByte(v[i].color.b), toByte(v[i].color.a)},
             {v[i].u, v[i].v}};
  if (t && software_) {
    thread_local std::vector<int> seq;
    if (!indices) {
      seq.resize(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) seq[i] = i;
    }
    const int* idx = indices ? indices : seq.data();
    int n = indices ? indexCount : count;
    if (int pieces = softwarePieces(sv, idx, n, t->w, t->h); pieces > 1) {
      thread_local std::vector<SDL_Vertex> pv;
      thread_local std::vector<int> pi;
      pv.clear(), pi.clear();
      splitTriangles(sv, idx, n, pieces, pv, pi);
      SDL_RenderGeometry(renderer_, t->texture, pv.data(), static_cast<int>(pv.size()), pi.data(),
                         static_cast<int>(pi.size()));
      return;
    }
  }
  if (!t && software_) {
    // SDL's software renderer tests every pixel of a triangle's bounding box: a long thin
    // sliver (a slanted wall's) costs its whole box. Halved along its longest edge until each
    // piece fills a fair share of its box, the same pixels cost a fraction of that.
    thread_local std::vector<SDL_Vertex> fv;
    thread_local std::vector<int> fi;
    fv.clear(), fi.clear();
    int n = indices ? indexCount : count;
    for (int i = 0; i + 2 < n; i += 3) {
      const SDL_Vertex& a = sv[indices ? indices[i] : i];
      const SDL_Vertex& b = sv[indices ? indices[i + 1] : i + 1];
      const SDL_Vertex& c = sv[indices ? indices[i + 2] : i + 2];
      splitSliver(a, b, c, 0, fv, fi);
    }
    // A blended triangle is drawn into a scratch surface the size of its box, which is then
    // blended over the target whole; an opaque one needs none of that. Runs of opaque and
    // translucent triangles are drawn in their order, each run in its mode.
    auto opaque = [&](size_t i) {
      return fv[fi[i]].color.a == 255 && fv[fi[i + 1]].color.a == 255 && fv[fi[i + 2]].color.a == 255;
    };
    for (size_t start = 0; start < fi.size();) {
      bool run = opaque(start);
      size_t end = start + 3;
      while (end < fi.size() && opaque(end) == run) end += 3;
      if (run) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderGeometry(renderer_, nullptr, fv.data(), static_cast<int>(fv.size()), fi.data() + start,
                         static_cast<int>(end - start));
      if (run) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      start = end;
    }
    return;
  }
  SDL_RenderGeometry(renderer_, t ? t->texture : nullptr, sv.data(), count, indices, indices ? indexCount : 0);
}

SDL_Surface* SdlRenderBackend::ownSurface() const {
  if (surface_) return surface_;
  if (!software_) return nullptr;
  SDL_Window* w = SDL_RenderGetWindow(renderer_);
  return w ? SDL_GetWindowSurface(w) : nullptr;
}

bool SdlRenderBackend::ownTarget(SDL_Surface* surface, soft::Target& target) const {
  if (!surface || SDL_GetRenderTarget(renderer_)) return false;
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) return false;
  target.pixels = static_cast<uint8_t*>(surface->pixels);
  target.pitch = surface->pitch;
  target.rShift = f->Rshift, target.gShift = f->Gshift, target.bShift = f->Bshift;
  // A format without alpha keeps its spare byte at the one shift left over.
  target.aShift = f->Amask ? f->Ashift : 48 - f->Rshift - f->Gshift - f->Bshift;
  int x0 = 0, y0 = 0, x1 = surface->w, y1 = surface->h;
  if (vpW_ > 0) x0 = vpX_, y0 = vpY_, x1 = vpX_ + vpW_, y1 = vpY_ + vpH_;
  target.offsetX = static_cast<float>(x0), target.offsetY = static_cast<float>(y0);
  if (clipped_) {
    int cx = x0 + clipX_, cy = y0 + clipY_;
    x0 = std::max(x0, cx), y0 = std::max(y0, cy);
    x1 = std::min(x1, cx + clipW_), y1 = std::min(y1, cy + clipH_);
  }
  target.x0 = std::max(x0, 0), target.y0 = std::max(y0, 0);
  target.x1 = std::min(x1, surface->w), target.y1 = std::min(y1, surface->h);
  return true;
}

bool SdlRenderBackend::drawOwn(SDL_Surface* surface, const RenderVertex* v, int count, const int* idx, int n, Tex* t) {
  soft::Target target;
  if (!ownTarget(surface, target)) return false;
  if (target.x0 >= target.x1 || target.y0 >= target.y1) return true;  // all clipped away

  soft::Image im;
  void* base = nullptr;
  if (t) {
    int pitch = 0;
    if (SDL_LockTexture(t->texture, nullptr, &base, &pitch) != 0) return false;
    im = {static_cast<const uint8_t*>(base), t->w, t->h, pitch};
    // The level with about one texel a pixel: a nearer one would alias, a further one blur.
    float scale = soft::TexelsPerPixel(v, count, idx, n, t->w, t->h);
    int level = scale > 1 ? static_cast<int>(std::lround(std::log2(scale))) : 0;
    for (int l = 1; l <= level; ++l) {
      if (static_cast<int>(t->mips.size()) < l) {
        if (im.w <= 1 && im.h <= 1) break;
        Tex::Level next;
        soft::Halve(im.rgba, im.w, im.h, im.pitch, next.rgba);
        next.w = (im.w + 1) / 2, next.h = (im.h + 1) / 2;
        t->mips.push_back(std::move(next));
      }
      const Tex::Level& m = t->mips[static_cast<size_t>(l - 1)];
      im = {m.rgba.data(), m.w, m.h, m.w * 4};
    }
  }
  SDL_RenderFlush(renderer_);  // what SDL has queued goes under these triangles
  if (t) soft::TextureTriangles(target, v, count, idx, n, im);
  else soft::FillTriangles(target, v, count, idx, n);
  if (t) SDL_UnlockTexture(t->texture);
  return true;
}

// SDL's software renderer samples a textured triangle at the nearest texel and splits big ones
// with hairline seams; an upright quad showing whole texels is a scaled blit instead, filtered
// like a window's renderer draws it.
void SdlRenderBackend::dropScaled(Tex& t) {
  if (t.scaled) SDL_DestroyTexture(t.scaled);
  t.scaled = nullptr;
  t.scaledW = t.scaledH = 0;
}

void SdlRenderBackend::dropCopies(Tex& t) {
  dropScaled(t);
  for (auto& c : t.sized) SDL_DestroyTexture(c.texture);
  t.sized.clear();
  t.askFrame = -2;
}

SDL_Texture* SdlRenderBackend::sizedCopy(Tex& t, const SDL_Rect& src, int w, int h) {
  for (auto& c : t.sized)
    if (c.w == w && c.h == h && c.srcX == src.x && c.srcY == src.y && c.srcW == src.w && c.srcH == src.h) {
      c.used = frame_;
      return c.texture;
    }
  // A size of a tween (a card popping in) lasts a frame: only a size asked again is copied.
  bool again = t.askW == w && t.askH == h && t.askX == src.x && t.askY == src.y && t.askSrcW == src.w &&
               t.askSrcH == src.h && t.askFrame >= frame_ - 1;
  t.askW = w, t.askH = h, t.askX = src.x, t.askY = src.y, t.askSrcW = src.w, t.askSrcH = src.h, t.askFrame = frame_;
  constexpr size_t kMaxSizes = 4;
  if (!again || t.sized.size() >= kMaxSizes) return nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t.texture, nullptr, &pixels, &pitch) != 0) return nullptr;
  SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormatFrom(pixels, t.w, t.h, 32, pitch, SDL_PIXELFORMAT_RGBA32);
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* copy = nullptr;
  SDL_Rect from = src;
  if (whole && scaled && SDL_SoftStretchLinear(whole, &from, scaled, nullptr) == 0) {
    copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (copy) {
      SDL_UpdateTexture(copy, nullptr, scaled->pixels, scaled->pitch);
      SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    }
  }
  if (scaled) SDL_FreeSurface(scaled);
  if (whole) SDL_FreeSurface(whole);
  SDL_UnlockTexture(t.texture);
  if (copy) t.sized.push_back({copy, w, h, src.x, src.y, src.w, src.h, frame_});
  return copy;
}

bool SdlRenderBackend::softwareBlit(const RenderVertex* v, int count, const int* idx, int n, Tex& t) {
  // Two triangles, as a quad (4 corners and 6 indices) or as 6 corners of their own.
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  if (idx ? (count != 4 || n != 6 || !std::equal(idx, idx + 6, kQuad)) : count != 6) return false;
  int m = idx ? 4 : 6;
  float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < m; ++i) {
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  if (!(x1 > x0) || !(y1 > y0)) return false;
  // Every corner on the box, the texture upright with it, one colour.
  float uL = -1, uR = -1, vT = -1, vB = -1;
  auto same = [](float& slot, float value) {
    if (slot < 0) slot = value;
    return slot == value;
  };
  for (int i = 0; i < m; ++i) {
    const RenderVertex& p = v[i];
    if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
    if (!same(p.x == x0 ? uL : uR, p.u) || !same(p.y == y0 ? vT : vB, p.v)) return false;
    if (p.color.r != v[0].color.r || p.color.g != v[0].color.g || p.color.b != v[0].color.b ||
        p.color.a != v[0].color.a)
      return false;
  }
  if (uL < 0 || uR < 0 || vT < 0 || vB < 0) return false;
  if (!idx) {  // the six corners must make the whole box, not one half twice
    double area = 0;
    for (int i = 0; i < 6; i += 3)
      area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 1].y - v[i].y) * (v[i + 2].x - v[i].x)) / 2;
    if (std::fabs(area - static_cast<double>(x1 - x0) * (y1 - y0)) > 0.5) return false;
  }
  float u0 = std::min(uL, uR) * t.w, u1 = std::max(uL, uR) * t.w;
  float v0 = std::min(vT, vB) * t.h, v1 = std::max(vT, vB) * t.h;
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
  if (!whole(u0) || !whole(u1) || !whole(v0) || !whole(v1)) return false;
  SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
               static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
  if (src.w <= 0 || src.h <= 0) return false;
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  int flip = (uL > uR ? SDL_FLIP_HORIZONTAL : 0) | (vT > vB ? SDL_FLIP_VERTICAL : 0);
  const Color& c = v[0].color;
  SDL_SetTextureColorMod(t.texture, toByte(c.r), toByte(c.g), toByte(c.b));
  SDL_SetTextureAlphaMod(t.texture, toByte(c.a));
  // An opaque picture drawn at full alpha covers what is below: a copy, not a blend.
  bool copy = t.opaque && toByte(c.a) == 255;
  if (background_) {
    if (copy && !clipped_ && dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= static_cast<float>(width()) &&
        dst.y + dst.h >= static_cast<float>(height()))
      background_.reset();  // hidden under this picture
    else
      FlushBackground();
  }
  // Scaling is the costly part of a big blit: a backdrop drawn at the same place and size in
  // every frame is scaled once into a picture of its own size, then copied row by row.
  // SDL's software renderer draws a copy at its rectangle's whole pixels, cut towards zero (a
  // backdrop a little wider than an odd-sized screen has fractions), so the same cut keeps the
  // scaled picture the same.
  constexpr float kBigBlit = 512.0f * 512.0f;
  auto cut = [](float& f) {
    f = std::trunc(f);
    return true;
  };
  if (copy && flip == 0 && toByte(c.r) == 255 && toByte(c.g) == 255 && toByte(c.b) == 255 &&
      dst.w * dst.h >= kBigBlit && cut(dst.x) && cut(dst.y) && cut(dst.w) && cut(dst.h) &&
      (static_cast<int>(dst.w) != src.w || static_cast<int>(dst.h) != src.h)) {
    int w = static_cast<int>(dst.w), h = static_cast<int>(dst.h);
    if (!t.scaled || t.scaledW != w || t.scaledH != h || t.srcX != src.x || t.srcY != src.y || t.srcW != src.w ||
        t.srcH != src.h) {
      dropScaled(t);
      // In the target's own format, so that each frame's copy is a plain one.
      SDL_Surface* own = ownSurface();
      Uint32 format = own ? own->format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
      t.scaled = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
      if (t.scaled && SDL_SetRenderTarget(renderer_, t.scaled) == 0) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
        SDL_Rect whole{0, 0, w, h};
        SDL_RenderCopy(renderer_, t.texture, &src, &whole);
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_SetTextureBlendMode(t.scaled, SDL_BLENDMODE_NONE);
        t.scaledW = w, t.scaledH = h, t.srcX = src.x, t.srcY = src.y, t.srcW = src.w, t.srcH = src.h;
      } else {
        dropScaled(t);
      }
    }
    if (t.scaled) {
      SDL_RenderCopyF(renderer_, t.scaled, nullptr, &dst);
      return true;
    }
  }
  // SDL scales a blit into a scratch copy of the drawn size and blits that, every frame; a
  // copy kept for a size drawn frame after frame gives the same pixels. Only where SDL would
  // not clip the scaled blit (clipping moves its source rectangle) and not flipped.
  const int dx = static_cast<int>(dst.x), dy = static_cast<int>(dst.y);
  const int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
  auto inside = [&](int x0, int y0, int x1, int y1) { return dx >= x0 && dy >= y0 && dx + dw <= x1 && dy + dh <= y1; };
  if (flip == 0 && dw > 0 && dh > 0 && (dw != src.w || dh != src.h) && inside(0, 0, width(), height()) &&
      (!clipped_ || inside(clipX_, clipY_, clipX_ + clipW_, clipY_ + clipH_)))
    if (SDL_Texture* sized = sizedCopy(t, src, dw, dh)) {
      SDL_SetTextureColorMod(sized, toByte(c.r), toByte(c.g), toByte(c.b));
      SDL_SetTextureAlphaMod(sized, toByte(c.a));
      SDL_SetTextureBlendMode(sized, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderCopyF(renderer_, sized, nullptr, &dst);
      SDL_SetTextureColorMod(t.texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(t.texture, 255);
      return true;
    }
  if (copy) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopyExF(renderer_, t.texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  if (copy) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(t.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(t.texture, 255);
  return true;
}

// An upright quad of one colour is a filled rectangle: the renderer fills it row by row
// (an opaque one with no blending at all) where two triangles would meet along a diagonal.
bool SdlRenderBackend::fillRect(const RenderVertex* v, int count, const int* idx, int n) {
  if (!uprightQuad(v, count, idx, n)) return false;
  const RenderVertex &a = v[0], &b = v[1], &d = v[3];
  for (int i = 1; i < 4; ++i)
    if (!sameColor(v[i].color, a.color)) return false;
  SDL_FRect r{std::min(a.x, b.x), std::min(a.y, d.y), std::fabs(b.x - a.x), std::fabs(d.y - a.y)};
  if (r.w <= 0 || r.h <= 0) return true;
  Uint8 alpha = toByte(a.color.a);
  soft::Target target;
  // A translucent one (the dim layer under a panel, a full screen's worth) by our own loop:
  // SDL's takes a division per channel per pixel; the same values.
  if (alpha < 255 && ownTarget(ownSurface(), target)) {
    SDL_RenderFlush(renderer_);  // what SDL has queued goes under it
    const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    const int w = std::max(static_cast<int>(r.w), 1), h = std::max(static_cast<int>(r.h), 1);
    soft::BlendRect(target, x, y, w, h, toByte(a.color.r), toByte(a.color.g), toByte(a.color.b), alpha,
                    ownSurface()->format->Amask != 0);
    return true;
  }
  SDL_SetRenderDrawColor(renderer_, toByte(a.color.r), toByte(a.color.g), toByte(a.color.b), alpha);
  if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRectF(renderer_, &r);
  if (alpha == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

void SdlRenderBackend::FillBackground(Color c) {
  FlushBackground();
  background_ = c;
  // Once a frame (the render pass starts with it): sized copies unused for two seconds go.
  constexpr int64_t kUnused = 120;
  if (++frame_ % kUnused == 0)
    for (auto& [id, t] : textures_)
      t.sized.erase(std::remove_if(t.sized.begin(), t.sized.end(),
                                   [&](const Tex::Sized& s) {
                                     if (s.used >= frame_ - kUnused) return false;
                                     SDL_DestroyTexture(s.texture);
                                     return true;
                                   }),
                    t.sized.end());
}

void SdlRenderBackend::FlushBackground() {
  if (!background_) return;
  const Color c = *background_;
  background_.reset();
  // As a full-output quad of that colour draws (see fillRect); held back only while unclipped.
  const float w = static_cast<float>(width()), h = static_cast<float>(height());
  const RenderVertex v[4] = {{0, 0, c, 0, 0}, {w, 0, c, 0, 0}, {w, h, c, 0, 0}, {0, h, c, 0, 0}};
  fillRect(v, 4, kQuadCorners, 6);
}

void SdlRenderBackend::SetClip(int x, int y, int w, int h) {
  clipped_ = w > 0 && h > 0;
  clipX_ = x, clipY_ = y, clipW_ = w, clipH_ = h;
  if (clipped_) FlushBackground();
  if (w <= 0 || h <= 0) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{x, y, w, h};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderBackend::SetViewport(int x, int y, int w, int h) {
  FlushBackground();
  if (w <= 0 || h <= 0) {
    vpX_ = vpY_ = vpW_ = vpH_ = 0;
    SDL_RenderSetViewport(renderer_, nullptr);
    return;
  }
  vpX_ = x, vpY_ = y, vpW_ = w, vpH_ = h;
  SDL_Rect r{x, y, w, h};
  SDL_RenderSetViewport(renderer_, &r);
}

void SdlRenderBackend::ClearTarget(Color c, Color below) {
  background_.reset();  // cleared over
  clipped_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
  SDL_RenderClear(renderer_);
  int w = 0, h = 0;
  if (vpW_ > 0 && (below.r != c.r || below.g != c.g || below.b != c.b || below.a != c.a) &&
      SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && vpY_ + vpH_ < h) {
    SDL_SetRenderDrawColor(renderer_, toByte(below.r), toByte(below.g), toByte(below.b), toByte(below.a));
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect r{0, vpY_ + vpH_, w, h - vpY_ - vpH_};
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  if (vpW_ > 0) {
    SDL_Rect r{vpX_, vpY_, vpW_, vpH_};
    SDL_RenderSetViewport(renderer_, &r);
  }
}

void SdlRenderBackend::ClearBars(Color c, Color below) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (vpW_ <= 0 || vpX_ < 0 || vpY_ < 0 || vpX_ + vpW_ > w || vpY_ + vpH_ > h) {
    ClearTarget(c, below);
    return;
  }
  background_.reset();
  clipped_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const SDL_Rect bars[4] = {{0, 0, w, vpY_}, {0, vpY_, vpX_, vpH_}, {vpX_ + vpW_, vpY_, w - vpX_ - vpW_, vpH_},
                            {0, vpY_ + vpH_, w, h - vpY_ - vpH_}};
  for (int i = 0; i < 4; ++i) {
    if (i == 3) SDL_SetRenderDrawColor(renderer_, toByte(below.r), toByte(below.g), toByte(below.b), toByte(below.a));
    if (bars[i].w > 0 && bars[i].h > 0) SDL_RenderFillRect(renderer_, &bars[i]);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_Rect r{vpX_, vpY_, vpW_, vpH_};
  SDL_RenderSetViewport(renderer_, &r);
}

SDL_Surface* SdlRenderBackend::ReadPixels(std::string& error) {
  FlushBackground();
  int w = width(), h = height();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return nullptr;
  }
  // The rectangle is relative to the viewport; nullptr reads the whole viewport.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    error = SDL_GetError();
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

}  // namespace pf
