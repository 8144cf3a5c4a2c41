/*
 * Turns interface images, text, rounded boxes and toasts into textured quads and triangles for a
 * RenderBackend. The draw functions lay content out, ask DrawCache for a text or sprite texture,
 * which is made on first use, and submit geometry in output pixels. Images and Text elements start
 * in local units with y up and pass through the node's transform and ToOutput, while text boxes
 * and toasts are laid out directly in output pixels with y down. Cached textures are keyed by
 * backend. Sweep advances the frame counter that ages text textures, and Forget drops what one
 * backend holds.
 */
#include "engine/ui/draw.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <tuple>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/render/raster.hpp"
#include "engine/render/screen.hpp"

namespace pf::ui {

namespace {

// The game's rounded display face (fonts-comfortaa), DejaVu where it is not installed.
constexpr const char* kFontRegular[] = {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
                                        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr const char* kFontBold[] = {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                                     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
constexpr int kMaxPx = 512;  // larger sizes only waste texture memory

// Open fonts by pixel size, weight and outline; SDL2_ttf starts on first use.
class Fonts {
 public:
  // Never destroyed: the open fonts live as long as the process, and closing them during
  // static destruction could run after SDL_ttf has shut down.
  static Fonts& get() {
    static Fonts* f = new Fonts;
    return *f;
  }
  TTF_Font* font(int px, bool bold, int outline) {
    // Initialisation is tried once only; after a failure ok_ stays false and each later request
    // returns null without another attempt.
    if (!started_) {
      started_ = true;
      ok_ = TTF_WasInit() || TTF_Init() == 0;
      if (!ok_) Log::Error(std::string("text drawing is off: TTF_Init failed: ") + TTF_GetError());
    }
    if (!ok_) return nullptr;
    px = std::clamp(px, 1, kMaxPx);
    // The outline is part of the key because TTF_SetFontOutline changes the font object itself, so
    // a shared handle would outline plain text too.
    auto key = std::make_tuple(px, bold, outline);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    const char* path = nullptr;
    TTF_Font* f = nullptr;
    // Candidates are tried in order and the first that opens wins. `path` lives outside the loop
    // so that the error can name the last one tried.
    for (const char* p : bold ? kFontBold : kFontRegular) {
      path = p;
      if ((f = TTF_OpenFont(p, px))) break;
    }
    if (!f) {
      if (!warned_) Log::Error(std::string("cannot open font ") + path + ": " + TTF_GetError());
      warned_ = true;
      return nullptr;
    }
    if (outline > 0) TTF_SetFontOutline(f, outline);
    // Only opened fonts are stored. A size that fails is tried again on the next request, but
    // warned_ limits the log to the first failure.
    open_[key] = f;
    return f;
  }

 private:
  bool started_ = false, ok_ = false, warned_ = false;
  std::map<std::tuple<int, bool, int>, TTF_Font*> open_;
};

RenderVertex vertex(Vec2 out, Color c, float u, float v) { return {out.x, out.y, c, u, v}; }

// Takes a plain triangle list, three vertices per triangle with none shared, so the indices are
// simply 0, 1, 2 and so on. Texture id 0 stands for untextured here, as in FillRect.
void drawTriangles(RenderBackend& b, const std::vector<RenderVertex>& v, TextureId tex) {
  if (v.empty()) return;
  thread_local std::vector<int> idx;  // kept between draws: a steady frame allocates nothing
  idx.resize(v.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  b.DrawTriangles(v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()), tex);
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The point where a ray from the square's centre at `deg` leaves the unit square.
Vec2 squareEdge(float deg) {
  float r = deg * kDegToRad, c = std::cos(r), s = std::sin(r);
  // Scales the direction until its larger component is 0.5, which lands on the nearest side. At 0
  // degrees that gives (1, 0.5); at 45 degrees both components are about 0.707, t is about 0.707
  // and the point is the corner (1, 1).
  float t = 0.5f / std::max(std::fabs(c), std::fabs(s));
  return {0.5f + c * t, 0.5f + s * t};
}

// Positions have y up but v grows downwards from the texture's first row, hence the flip. Deriving
// u and v from the position means a partial fill crops the picture instead of squeezing it.
FillPoint fp(float x, float y) { return {x, y, x, 1 - y}; }

void quadPoints(std::vector<FillPoint>& out, float x0, float y0, float x1, float y1) {
  FillPoint a = fp(x0, y0), b = fp(x1, y0), c = fp(x1, y1), d = fp(x0, y1);
  out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace

// Output pixels per screen pixel, taken from the widths alone. Falls back to 1 while the screen
// has no width, which avoids a division by zero.
float OutputScale(const RenderBackend& b) {
  return Screen::width > 0 ? static_cast<float>(b.width()) / static_cast<float>(Screen::width) : 1.0f;
}

// Screen y grows upwards and output y downwards. With a screen height of 1080 and a scale of 0.5,
// the screen point (100, 1080) becomes (50, 0), on the top edge.
Vec2 ToOutput(const RenderBackend& b, Vec2 s) {
  float k = OutputScale(b);
  return {s.x * k, (static_cast<float>(Screen::height) - s.y) * k};
}

std::vector<FillPoint> FillTriangles(const Image& im) {
  std::vector<FillPoint> out;
  FillTriangles(im, out);
  return out;
}

// Builds the visible part of the image as triangles in the unit square, replacing what `out` held.
// An empty result means there is nothing to draw; image types other than Filled ignore fillAmount
// and give the full quad.
void FillTriangles(const Image& im, std::vector<FillPoint>& out) {
  out.clear();
  float f = im.imageType == ImageType::Filled ? Clamp01(im.fillAmount) : 1.0f;
  if (f <= 0) return;
  if (f >= 1) {
    quadPoints(out, 0, 0, 1, 1);
    return;
  }
  switch (im.fillMethod) {
    case FillMethod::Horizontal:
      // Origin 1 fills from the far side: a fill of 0.25 covers x from 0.75 to 1, where any other
      // origin covers 0 to 0.25. Vertical does the same with bottom and top.
      if (im.fillOrigin == 1) quadPoints(out, 1 - f, 0, 1, 1);
      else quadPoints(out, 0, 0, f, 1);
      break;
    case FillMethod::Vertical:
      if (im.fillOrigin == 1) quadPoints(out, 0, 1 - f, 1, 1);
      else quadPoints(out, 0, 0, 1, f);
      break;
    case FillMethod::Radial360: {
      static const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
      float a0 = starts[std::clamp(im.fillOrigin, 0, 3)];
      // Angles grow anticlockwise with y up, so a clockwise fill has a negative sweep. Starting at
      // the top (90) with half a fill, it runs from 90 down to -90.
      float sweep = 360 * f * (im.fillClockwise ? -1.0f : 1.0f);
      // Boundary points: the two ends plus every square corner passed on the way.
      float corners[8];
      for (int k = -3; k <= 4; ++k) corners[k + 3] = 45.0f + 90.0f * static_cast<float>(k);
      // The corners must come in the order the sweep meets them, because the loop below joins
      // neighbouring angles into triangles.
      if (sweep < 0) std::reverse(std::begin(corners), std::end(corners));
      float angles[10];
      size_t count = 0;
      angles[count++] = a0;
      for (float c : corners) {
        // Dividing by the signed sweep gives a fraction of the way in either direction. From 90
        // with a sweep of -180, corner 45 gives 0.25 and is kept, while 135 gives -0.25 and is
        // dropped. The strict bounds leave out a corner equal to an end, which would add an empty
        // triangle.
        float progress = (c - a0) / sweep;
        if (progress > 0 && progress < 1) angles[count++] = c;
      }
      angles[count++] = a0 + sweep;
      FillPoint centre = fp(0.5f, 0.5f);
      for (size_t i = 0; i + 1 < count; ++i) {
        Vec2 p = squareEdge(angles[i]), q = squareEdge(angles[i + 1]);
        out.insert(out.end(), {centre, fp(p.x, p.y), fp(q.x, q.y)});
      }
      break;
    }
  }
}

// ---- cache ----

DrawCache::DrawCache() = default;
DrawCache::~DrawCache() = default;

// Returns false when the font is unavailable, leaving w and h untouched, so callers set them
// beforehand. An empty line has no width but keeps the font's height.
bool DrawCache::Measure(const std::string& line, int px, bool bold, int& w, int& h) {
  TTF_Font* f = Fonts::get().font(px, bold, 0);
  if (!f) return false;
  if (line.empty()) {
    w = 0;
    h = TTF_FontHeight(f);
    return true;
  }
  return TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0;
}

int DrawCache::LineSkip(int px, bool bold) {
  TTF_Font* f = Fonts::get().font(px, bold, 0);
  return f ? TTF_FontLineSkip(f) : px;
}

int DrawCache::Ascent(int px, bool bold) {
  TTF_Font* f = Fonts::get().font(px, bold, 0);
  return f ? TTF_FontAscent(f) : px;
}

// Finds the font size at which all lines fit the box and remembers it per text, size, weight and
// box. The box is cut to whole pixels in the key, so 200.2 and 200.9 wide share one result.
int DrawCache::FittedSize(const std::vector<std::string>& lines, int px, bool bold, float boxW, float boxH) {
  thread_local std::string key;  // kept between draws: a steady frame allocates nothing
  char head[64];
  std::snprintf(head, sizeof head, "%d%s%dx%d", px, bold ? "b" : "r", static_cast<int>(boxW), static_cast<int>(boxH));
  key = head;
  for (auto& l : lines) {
    key += '\n';
    key += l;
  }
  if (auto it = fitted_.find(key); it != fitted_.end()) return it->second;
  // The callback reports the block's size at a trial font size: the widest line by the line skip
  // times the line count. A line that cannot be measured counts as having no width.
  int result = FitFontSize(std::min(px, kMaxPx), boxW, boxH, [&](int s) {
    float w = 0;
    for (auto& l : lines) {
      int lw = 0, lh = 0;
      if (Measure(l, s, bold, lw, lh)) w = std::max(w, static_cast<float>(lw));
    }
    return Vec2{w, static_cast<float>(LineSkip(s, bold) * static_cast<int>(lines.size()))};
  });
  // Text that keeps changing, such as a counter, adds a key for each value, so the table is
  // emptied as a whole once it passes 2048 entries.
  if (fitted_.size() > 2048) fitted_.clear();
  fitted_[key] = result;
  return result;
}

DrawCache::Tex DrawCache::TextTexture(RenderBackend& b, const std::string& line, int px, bool bold, int outlinePx) {
  if (line.empty()) return {};
  // The outline width is in the key since the outlined and plain forms of a line are separate
  // textures, for example "24b2|Go" and "24b0|Go".
  std::string key = std::to_string(px) + (bold ? "b" : "r") + std::to_string(outlinePx) + "|" + line;
  auto k = std::make_pair(&b, key);
  if (auto it = text_.find(k); it != text_.end()) {
    it->second.lastUse = frame_;
    return it->second.tex;
  }
  Tex tex;
  if (TTF_Font* f = Fonts::get().font(px, bold, outlinePx)) {
    // Rendered in white so that one texture serves every colour; the tint is applied when the quad
    // is drawn.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (rgba) {
      std::vector<uint8_t> px8(static_cast<size_t>(rgba->w) * rgba->h * 4);
      SDL_LockSurface(rgba);
      // Copied row by row because a surface's pitch may be larger than width times 4, while the
      // upload buffer is tightly packed.
      for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px8.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
      SDL_UnlockSurface(rgba);
      tex = {b.CreateTexture(rgba->w, rgba->h, px8.data()), rgba->w, rgba->h};
    }
    if (rgba) SDL_FreeSurface(rgba);
    if (s) SDL_FreeSurface(s);
  }
  text_[k] = {tex, frame_};  // a failed line is remembered too, so it is not retried each frame
  return tex;
}

// Returns the texture for a sprite at a density that suits its drawn size, or an empty Tex when
// there is no sprite. Entries are found by the sprite's address and density, so a later change to
// its pixels does not show until Forget drops the entry.
DrawCache::Tex DrawCache::SpriteTexture(RenderBackend& b, const Sprite* sprite, float drawnPixels) {
  if (!sprite) return {};
  auto& s = const_cast<Sprite&>(*sprite);
  float side = std::max(s.width, s.height);
  // A recipe is drawn at the density it is shown at (rounded up to a power of two so that a
  // pop-in tween reuses a few sizes), so that a big preview is as sharp as a small icon.
  int ppu = 0;
  if (!s.recipe.is_null() && side > 0 && drawnPixels > 0) {
    // A sprite 2 units long drawn 300 pixels long wants 150 pixels per unit and gets 256, if
    // kMaxRasterSide does not cap it first. The floor of 16 stops tiny sizes from each making a
    // texture.
    float want = std::min(drawnPixels, static_cast<float>(kMaxRasterSide)) / side;
    ppu = static_cast<int>(std::exp2(std::ceil(std::log2(std::max(want, 16.0f)))));
  }
  auto k = std::make_tuple(&b, sprite, ppu);
  if (auto it = sprites_.find(k); it != sprites_.end()) return it->second;
  Tex tex;
  if (ppu > 0) {
    // Drawn into a temporary image, so the sprite's own pixels and density stay as they are.
    pf::Image img = Rasterize(s.recipe, static_cast<float>(ppu));
    if (img.width > 0 && img.height > 0) tex = {b.CreateTexture(img.width, img.height, img.rgba.data()), img.width, img.height};
  } else {
    // The sprite library owns the pixels; rasterising fills them once, in place (at the
    // density they had where a texture cache has let them go).
    EnsureRasterized(s, !s.recipe.is_null() && s.pixelWidth > 0 ? s.pixelsPerUnit : 100);
    // The upload reads width times height times 4 bytes, so a sprite whose buffer is shorter than
    // its stated size gets no texture.
    if (s.pixelWidth > 0 && s.pixelHeight > 0 &&
        s.rgba.size() >= static_cast<size_t>(s.pixelWidth) * s.pixelHeight * 4)
      tex = {b.CreateTexture(s.pixelWidth, s.pixelHeight, s.rgba.data()), s.pixelWidth, s.pixelHeight};
  }
  // An empty result is stored as well, so a sprite that gave no pixels is not rasterised again on
  // each draw.
  sprites_[k] = tex;
  return tex;
}

// Ages the text textures; frame_ counts calls to this method, whichever backend is passed. Below
// 256 entries nothing is removed, and above that a line goes once it has been unused for more than
// 120 calls. Sprite textures are not aged.
void DrawCache::Sweep(RenderBackend& b) {
  ++frame_;
  if (text_.size() < 256) return;
  for (auto it = text_.begin(); it != text_.end();) {
    if (it->first.first == &b && frame_ - it->second.lastUse > 120) {
      if (it->second.tex.id) b.DestroyTexture(it->second.tex.id);
      it = text_.erase(it);
    } else {
      ++it;
    }
  }
}

// Drops every entry of one backend. With destroyTextures false the pointer serves only as a key
// and is not followed; the textures themselves are then left alone.
void DrawCache::Forget(RenderBackend* b, bool destroyTextures) {
  for (auto it = text_.begin(); it != text_.end();) {
    if (it->first.first != b) {
      ++it;
      continue;
    }
    if (destroyTextures && it->second.tex.id) b->DestroyTexture(it->second.tex.id);
    it = text_.erase(it);
  }
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    if (std::get<0>(it->first) != b) {
      ++it;
      continue;
    }
    if (destroyTextures && it->second.id) b->DestroyTexture(it->second.id);
    it = sprites_.erase(it);
  }
}

// ---- shapes ----

void FillRect(RenderBackend& b, float x, float y, float w, float h, Color c) {
  Vec2 q[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  b.DrawQuad(q, 0, c);
}

void FillRoundedRect(RenderBackend& b, float x, float y, float w, float h, float r, Color c) {
  // Half the shorter side is the largest radius that fits: a 100 by 20 box asked for 30 gets 10
  // and ends in half circles.
  r = std::clamp(r, 0.0f, std::min(w, h) / 2);
  if (r < 0.5f) return FillRect(b, x, y, w, h, c);
  constexpr int kSteps = 6;
  const Vec2 centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
  std::vector<Vec2> rim;
  for (int corner = 0; corner < 4; ++corner)
    for (int i = 0; i <= kSteps; ++i) {
      // With y down, -90 degrees points up, so corner 0 runs from the top edge to the right edge.
      // Each corner adds 7 points, and the 28 points are joined to the middle as a fan, which
      // works because the shape is convex.
      float a = (-90.0f + 90.0f * static_cast<float>(corner) + 90.0f * static_cast<float>(i) / kSteps) * kDegToRad;
      rim.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  Vec2 mid{x + w / 2, y + h / 2};
  std::vector<RenderVertex> v;
  for (size_t i = 0; i < rim.size(); ++i) {
    // The modulo joins the last rim point to the first and closes the shape.
    Vec2 p = rim[i], q = rim[(i + 1) % rim.size()];
    v.push_back(vertex(mid, c, 0, 0));
    v.push_back(vertex(p, c, 0, 0));
    v.push_back(vertex(q, c, 0, 0));
  }
  drawTriangles(b, v, 0);
}

// ---- canvas elements ----

void DrawImage(RenderBackend& b, DrawCache& cache, const Image& im, const NodeFrame& frame, Color tint) {
  Color c = mul(im.color, tint);
  if (c.a <= 0) return;
  thread_local std::vector<FillPoint> pts;  // kept between draws
  thread_local std::vector<RenderVertex> v;
  FillTriangles(im, pts);
  if (pts.empty()) return;
  const Rect& r = frame.rect;
  // The longer side in output pixels decides how finely a recipe sprite is rasterised.
  float drawn = std::max(r.width, r.height) * frame.toScreen.uniformScale() * OutputScale(b);
  // Without a sprite the id stays 0 and the shape is drawn in plain colour.
  DrawCache::Tex tex = im.sprite ? cache.SpriteTexture(b, im.sprite.sprite, drawn) : DrawCache::Tex{};
  v.clear();
  for (auto& p : pts) {
    Vec2 screen = frame.toScreen({r.x + p.x * r.width, r.y + p.y * r.height});
    v.push_back(vertex(ToOutput(b, screen), c, p.u, p.v));
  }
  drawTriangles(b, v, tex.id);
}

namespace {
// A texture placed by its top-left corner in local units, mapped to the screen.
void drawLocalTexture(RenderBackend& b, const DrawCache::Tex& t, const Affine& m, float x, float top, float unit,
                      Color c) {
  // A texture that could not be made is skipped here, since drawing it with id 0 would show a
  // solid block in place of the text.
  if (!t.id || c.a <= 0) return;
  float w = static_cast<float>(t.w) / unit, h = static_cast<float>(t.h) / unit;
  Vec2 q[4] = {ToOutput(b, m({x, top})), ToOutput(b, m({x + w, top})), ToOutput(b, m({x + w, top - h})),
               ToOutput(b, m({x, top - h}))};
  b.DrawQuad(q, t.id, c);
}
}  // namespace

void DrawText(RenderBackend& b, DrawCache& cache, const Text& text, const NodeFrame& frame) {
  if (text.text.empty() || text.color.a <= 0) return;
  float unit = frame.toScreen.uniformScale();  // pixels per local unit
  // Sizes are divided by unit further down, so a node scaled to nothing has to leave here.
  if (unit <= 0) return;
  const Rect& r = frame.rect;
  thread_local std::vector<std::string> lines;  // kept between draws
  SplitLines(text.text, lines);
  // Glyphs are rendered at their size on screen and not stretched: font size 24 at 1.5 pixels per
  // unit asks for 36 pixels. The box is converted to pixels below for the same comparison.
  int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * unit)));
  int size = cache.FittedSize(lines, px, text.bold, r.width * unit, r.height * unit);
  float lineH = static_cast<float>(cache.LineSkip(size, text.bold)) / unit;
  float total = lineH * static_cast<float>(lines.size());
  int row = AnchorRow(text.alignment), col = AnchorColumn(text.alignment);
  // The block's upper edge in local units, y up. For a box from 0 to 100 and 40 units of text,
  // this is 100 for the top row, 70 for the middle and 40 for the bottom.
  float top = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height / 2 + total / 2 : r.y + total;
  int outline = text.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(text.outlineWidth * unit))) : 0;
  Color oc = text.outlineColor;
  // The outline fades along with the text, even though it has a colour of its own.
  oc.a *= text.color.a;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line gives an empty Tex that draws nothing, but it still takes up its row through
    // the index in y.
    DrawCache::Tex t = cache.TextTexture(b, lines[i], size, text.bold);
    float w = static_cast<float>(t.w) / unit;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
    float y = top - lineH * static_cast<float>(i);
    // Drawn before the text so that the glyphs cover its inside. The outline texture has a margin
    // on each side, so it starts further left and higher by the outline width.
    if (outline) {
      DrawCache::Tex o = cache.TextTexture(b, lines[i], size, text.bold, outline);
      float off = static_cast<float>(outline) / unit;
      drawLocalTexture(b, o, frame.toScreen, x - off, y + off, unit, oc);
    }
    drawLocalTexture(b, t, frame.toScreen, x, y, unit, text.color);
  }
}

// ---- text boxes in output pixels ----

namespace {
// A stretch of text with one style, measured at its final pixel size; w moves the pen to the next
// run and ascent lines up the baselines.
struct PlacedRun {
  std::string text;
  bool bold;
  int px;
  Color color;
  int w = 0, ascent = 0;
};
struct PlacedLine {
  std::vector<PlacedRun> runs;
  int w = 0, h = 0, ascent = 0;
};
// `perUnit`: output pixels per interface unit, for the base size and <size=n> alike.
std::vector<PlacedLine> layoutBox(DrawCache& cache, const std::string& text, bool rich, int fontSize, float perUnit,
                                  Color color) {
  float px = static_cast<float>(fontSize) * perUnit;
  std::vector<RichLine> src;
  if (rich) {
    src = ParseRichText(text);
  } else {
    for (auto& l : SplitLines(text)) src.push_back({TextRun{l}});
  }
  std::vector<PlacedLine> out;
  int base = std::max(1, static_cast<int>(std::lround(px)));
  for (auto& line : src) {
    PlacedLine pl;
    // Starting from the base font keeps the height of a line without runs, and stops a line of
    // small runs from becoming lower than normal text.
    pl.h = cache.LineSkip(base, false);
    pl.ascent = cache.Ascent(base, false);
    for (auto& run : line) {
      PlacedRun r{run.text, run.bold, base, run.hasColor ? run.color : color};
      if (run.size > 0) r.px = std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * perUnit)));
      int h = 0;
      cache.Measure(r.text, r.px, r.bold, r.w, h);
      r.ascent = cache.Ascent(r.px, r.bold);
      pl.w += r.w;
      pl.h = std::max(pl.h, cache.LineSkip(r.px, r.bold));
      pl.ascent = std::max(pl.ascent, r.ascent);
      pl.runs.push_back(std::move(r));
    }
    out.push_back(std::move(pl));
  }
  return out;
}
// The widest line by the sum of the line heights.
Vec2 blockSize(const std::vector<PlacedLine>& lines) {
  Vec2 s;
  for (auto& l : lines) {
    s.x = std::max(s.x, static_cast<float>(l.w));
    s.y += static_cast<float>(l.h);
  }
  return s;
}
}  // namespace

// Gives the natural size at this scale, without the shrinking DrawTextBox may do. The colour
// passed on has no effect on the size.
Vec2 MeasureTextBox(DrawCache& cache, const std::string& text, bool rich, int fontSize, float scale) {
  return blockSize(layoutBox(cache, text, rich, fontSize, scale, {1, 1, 1, 1}));
}

void DrawTextBox(RenderBackend& b, DrawCache& cache, const std::string& text, bool rich, int fontSize, float scale,
                 Color color, TextAnchor alignment, float x, float y, float w, float h) {
  if (text.empty() || w <= 0 || h <= 0) return;
  float k = scale;
  auto lines = layoutBox(cache, text, rich, fontSize, k, color);
  // Shrink until the block fits; sizes scale together so rich runs keep their proportions.
  for (int i = 0; i < 8; ++i) {
    Vec2 s = blockSize(lines);
    // Half a pixel of overflow is accepted, and shrinking ends once the base size is down to one
    // pixel. After eight rounds the text is drawn at the last size reached.
    if ((s.x <= w + 0.5f && s.y <= h + 0.5f) || static_cast<float>(fontSize) * k <= 1) break;
    // A block of 200 by 50 in a box of 100 by 50 scales by 0.5 times 0.98. The extra 2 percent
    // allows for font sizes being rounded to whole pixels, which could leave the block slightly
    // too large.
    k *= std::min(w / std::max(s.x, 1.0f), h / std::max(s.y, 1.0f)) * 0.98f;
    lines = layoutBox(cache, text, rich, fontSize, k, color);
  }
  Vec2 s = blockSize(lines);
  int row = AnchorRow(alignment), col = AnchorColumn(alignment);
  float cy = row == 0 ? y : row == 1 ? y + (h - s.y) / 2 : y + h - s.y;
  for (auto& l : lines) {
    float lw = static_cast<float>(l.w);
    float cx = col == 0 ? x : col == 1 ? x + (w - lw) / 2 : x + w - lw;
    for (auto& r : l.runs) {
      DrawCache::Tex t = cache.TextTexture(b, r.text, r.px, r.bold);
      if (t.id && r.color.a > 0) {
        // Moves smaller runs down so that all runs share a baseline: in a line with ascent 30, a
        // run with ascent 20 starts 10 pixels lower.
        float ty = cy + static_cast<float>(l.ascent - r.ascent);
        Vec2 q[4] = {{cx, ty}, {cx + static_cast<float>(t.w), ty},
                     {cx + static_cast<float>(t.w), ty + static_cast<float>(t.h)}, {cx, ty + static_cast<float>(t.h)}};
        b.DrawQuad(q, t.id, r.color);
      }
      // The pen advances even when a run was not drawn, so a transparent run still holds its
      // space.
      cx += static_cast<float>(r.w);
    }
    cy += static_cast<float>(l.h);
  }
}

void DrawToastBox(RenderBackend& b, DrawCache& cache, const std::string& text) {
  constexpr int kFontSize = 40;       // interface units
  constexpr float kPadding = 30;      // interface units
  // Of the screen height, below the box: low, just over the banner, so that it does not cover
  // the buttons of a panel's lower edge (the shop's buy button says "not enough coins" with it).
  constexpr float kBottom = 0.075f;
  // The smaller ratio keeps the toast in proportion on screens of another shape, and OutputScale
  // turns the result into output pixels.
  float unit = std::min(static_cast<float>(Screen::width) / kReferenceWidth,
                        static_cast<float>(Screen::height) / kReferenceHeight) *
               OutputScale(b);
  if (unit <= 0) return;
  float screenW = static_cast<float>(b.width()), screenH = static_cast<float>(b.height());
  Vec2 size = MeasureTextBox(cache, text, false, kFontSize, unit);
  float pad = kPadding * unit;
  float maxW = screenW * 0.86f;
  // The width is capped but the height comes from the text at full size; a message that is too
  // wide is shrunk by DrawTextBox inside the padding.
  float w = std::min(size.x + 2 * pad, maxW), h = size.y + 2 * pad;
  float x = (screenW - w) / 2;
  // On an output 1000 pixels high, a box of 100 starts at 825 and ends at 925, leaving 75 below
  // it.
  float y = screenH * (1 - kBottom) - h;
  FillRoundedRect(b, x, y, w, h, h / 2.5f, {0.12f, 0.12f, 0.12f, 0.86f});
  DrawTextBox(b, cache, text, false, kFontSize, unit, {1, 1, 1, 1}, TextAnchor::MiddleCenter, x + pad, y + pad,
              w - 2 * pad, h - 2 * pad);
}

}  // namespace pf::ui
