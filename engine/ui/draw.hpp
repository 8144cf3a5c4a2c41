#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/backend.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"

namespace pf {
struct Sprite;
}

namespace pf::ui {

// Output pixels per screen pixel: the backend draws the game area, possibly at another size
// (an enlarged screenshot).
float OutputScale(const RenderBackend& b);
// Screen pixels (origin bottom left) to the backend's output pixels (origin top left).
Vec2 ToOutput(const RenderBackend& b, Vec2 screen);

// One corner of a fill polygon: position in the unit square (y up) and texture coordinates.
struct FillPoint {
  float x, y;  // 0..1 of the rectangle, origin bottom left
  float u, v;  // texture, origin top left
};
// The filled part of an image as triangles (three points each); empty when nothing shows.
std::vector<FillPoint> FillTriangles(const Image& image);
// The same into `out` (cleared first), for a draw that keeps its list between frames.
void FillTriangles(const Image& image, std::vector<FillPoint>& out);

// Textures the UI has made for one backend: text lines and sprites. Text is rendered with
// SDL2_ttf, which starts on the first text drawn (never in a headless run).
class DrawCache {
 public:
  DrawCache();
  ~DrawCache();
  struct Tex {
    TextureId id = 0;
    int w = 0, h = 0;
    // The biggest rectangle about the centre where every texel is opaque (texture fractions,
    // u and v from the top left); empty for text and for pictures open at the centre. What
    // lies wholly under it is hidden when the picture is drawn whole, upright and untinted.
    float opaqueU0 = 0, opaqueV0 = 0, opaqueU1 = 0, opaqueV1 = 0;
  };
  // A white text line at a pixel size (outlinePx > 0: its outline only).
  Tex TextTexture(RenderBackend& b, const std::string& line, int px, bool bold, int outlinePx = 0);
  // A sprite's texture for drawing about `drawnPixels` across (0: the sprite's own pixels).
  Tex SpriteTexture(RenderBackend& b, const Sprite* sprite, float drawnPixels = 0);
  // Pixel size of a line; false when no font could be loaded.
  bool Measure(const std::string& line, int px, bool bold, int& w, int& h);
  int LineSkip(int px, bool bold);
  int Ascent(int px, bool bold);
  // The fitted pixel size for a text block, remembered per text and box.
  int FittedSize(const std::vector<std::string>& lines, int px, bool bold, float boxW, float boxH);
  // Drops textures of `b` unused for a while (call once per drawn frame).
  void Sweep(RenderBackend& b);
  // Forgets every texture made for `b` (before that backend is destroyed).
  void Forget(RenderBackend* b, bool destroyTextures);

 private:
  struct Entry {
    Tex tex;
    int64_t lastUse = 0;
  };
  std::map<std::pair<RenderBackend*, std::string>, Entry> text_;
  std::map<std::tuple<RenderBackend*, const Sprite*, int>, Tex> sprites_;
  std::map<std::string, int> fitted_;
  int64_t frame_ = 0;
};

// Draw helpers over a backend, in output pixels.
void FillRect(RenderBackend& b, float x, float y, float w, float h, Color c);
void FillRoundedRect(RenderBackend& b, float x, float y, float w, float h, float radius, Color c);

// Draws one image of the canvas tree with an extra tint (a button's state).
void DrawImage(RenderBackend& b, DrawCache& cache, const Image& image, const NodeFrame& frame, Color tint);
// Draws a text label fitted into its rectangle.
void DrawText(RenderBackend& b, DrawCache& cache, const Text& text, const NodeFrame& frame);
// Draws rich or plain text into a box of output pixels (origin top left). `fontSize` and
// <size=n> tags are in interface units, `scale` output pixels per unit; the text shrinks to fit.
void DrawTextBox(RenderBackend& b, DrawCache& cache, const std::string& text, bool rich, int fontSize,
                 float scale, Color color, TextAnchor alignment, float x, float y, float w, float h);
// Output-pixel size of a text block drawn as DrawTextBox would, before any shrinking.
Vec2 MeasureTextBox(DrawCache& cache, const std::string& text, bool rich, int fontSize, float scale);
// The toast overlay.
void DrawToastBox(RenderBackend& b, DrawCache& cache, const std::string& text);

}  // namespace pf::ui
