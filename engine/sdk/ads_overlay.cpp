// Drawing of the stand-in SDK's test ads: flat shapes and labels, as a real SDK's test ads
// look (a labelled card, a close button, the video's countdown).
#include "engine/sdk/ads_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/backend.hpp"
#include "engine/ui/draw.hpp"

namespace pf::ads {
namespace {

// Text textures live for one draw only: offscreen captures draw through short-lived
// backends, so nothing may be kept per backend.
struct Labels {
  // Font sizes are chosen for an output 1080 pixels wide; at 540 pixels unit_ is 0.5.
  explicit Labels(RenderBackend& b) : b_(b), unit_(static_cast<float>(b.width()) / 1080.0f) {}
  // Uses the backend once more, so it must outlive this object; the draw functions keep their
  // Labels as a local.
  ~Labels() { cache_.Forget(&b_, true); }
  void text(const std::string& t, int size, Color c, OverlayRect r) {
    ui::DrawTextBox(b_, cache_, t, false, size, unit_, c, ui::TextAnchor::MiddleCenter, r.x, r.y, r.w, r.h);
  }
  RenderBackend& b_;
  float unit_;
  ui::DrawCache cache_;
};
const Color kInk{0.12f, 0.14f, 0.2f, 1};
const Color kWhite{1, 1, 1, 1};

void fill(RenderBackend& b, OverlayRect r, Color c) {
  Vec2 q[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  b.DrawQuad(q, 0, c);
}

// A fan of 32 triangles around the centre vertex. They share edges without overlapping, which
// matters for the translucent colours passed in.
void disc(RenderBackend& b, float cx, float cy, float radius, Color c) {
  constexpr int n = 32;
  RenderVertex v[n + 1];
  int idx[n * 3];
  v[0] = {cx, cy, c};
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / n;
    v[i + 1] = {cx + radius * std::cos(a), cy + radius * std::sin(a), c};
    idx[i * 3] = 0;
    idx[i * 3 + 1] = i + 1;
    // Vertex 0 is the centre, so the rim is 1..32. The remainder closes the circle: i = 31 gives
    // 32 % 32 + 1 = 1.
    idx[i * 3 + 2] = (i + 1) % n + 1;
  }
  b.DrawTriangles(v, n + 1, idx, n * 3, 0);
}

// A bar from (x0, y0) to (x1, y1) of thickness t.
void bar(RenderBackend& b, float x0, float y0, float x1, float y1, float t, Color c) {
  float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  // A bar without length has no direction, and the next line would divide by zero.
  if (len <= 0) return;
  // Half the thickness along the normal: from (0, 0) to (3, 4) with t = 2 the length is 5 and the
  // offset is (-0.8, 0.6).
  float nx = -dy / len * t / 2, ny = dx / len * t / 2;
  Vec2 q[4] = {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}};
  b.DrawQuad(q, 0, c);
}

void closeButton(RenderBackend& b) {
  // The rectangle AdsSdk::Press tests too, so the drawn button and its hit area move together. The
  // disc is inscribed in it, so presses in the square's corners count as well.
  OverlayRect r = OverlayCloseButton(b.width(), b.height());
  float cx = r.x + r.w / 2, cy = r.y + r.h / 2, s = r.w * 0.22f;
  disc(b, cx, cy, r.w / 2, {0.1f, 0.1f, 0.12f, 0.85f});
  bar(b, cx - s, cy - s, cx + s, cy + s, r.w * 0.09f, {1, 1, 1, 1});
  bar(b, cx - s, cy + s, cx + s, cy - s, r.w * 0.09f, {1, 1, 1, 1});
}

// A full-window card: a dimmed window, a coloured card and a badge strip.
OverlayRect card(RenderBackend& b, Color accent) {
  // Covers the window, so it has to be drawn before the rest of an ad. The callers place their
  // content as fractions of the card returned.
  float w = static_cast<float>(b.width()), h = static_cast<float>(b.height());
  fill(b, {0, 0, w, h}, {0.03f, 0.04f, 0.08f, 0.94f});
  OverlayRect c{w * 0.08f, h * 0.18f, w * 0.84f, h * 0.6f};
  fill(b, c, {0.95f, 0.96f, 0.98f, 1});
  fill(b, {c.x, c.y, c.w, c.h * 0.12f}, accent);
  return c;
}

}  // namespace

OverlayRect BannerRect(int outW, int outH) {
  // An output 1080 wide gives a scale of 3 and a banner of 960 x 150 starting at x = 60; 540 wide
  // gives 480 x 75 at x = 30.
  float scale = static_cast<float>(outW) / 1080.0f * 3.0f;  // output pixels per banner unit
  float w = 320 * scale, h = 50 * scale;
  return {(static_cast<float>(outW) - w) / 2, static_cast<float>(outH) - h, w, h};
}

OverlayRect OverlayCloseButton(int outW, int outH) {
  // Follows the shorter side, so turning the window keeps the size: 1080 x 1920 gives 129.6
  // pixels. Below a shorter side of 200 the minimum of 24 takes over.
  float size = std::max(24.0f, static_cast<float>(std::min(outW, outH)) * 0.12f);
  float margin = size * 0.35f;
  return {static_cast<float>(outW) - size - margin, margin, size, size};
}

void DrawBanner(RenderBackend& b) {
  OverlayRect r = BannerRect(b.width(), b.height());
  fill(b, r, {0.16f, 0.5f, 0.95f, 1});
  // The second fill is inset by this much and leaves the first showing as a border, 12 pixels for
  // a banner 150 high.
  float in = r.h * 0.08f;
  fill(b, {r.x + in, r.y + in, r.w - 2 * in, r.h - 2 * in}, {0.98f, 0.98f, 1, 1});
  fill(b, {r.x + in, r.y + in, r.h * 1.6f, r.h - 2 * in}, {0.98f, 0.76f, 0.18f, 1});
  Labels l(b);
  l.text("Ad", 44, kInk, {r.x + in, r.y + in, r.h * 1.6f, r.h - 2 * in});
  // Starts 1.8 heights in, clear of the "Ad" badge, which ends at 1.68, and stops 0.2 heights
  // before the right edge.
  l.text("Tovrin test banner 320 x 50", 40, kInk, {r.x + r.h * 1.8f, r.y, r.w - r.h * 2.0f, r.h});
}

void DrawInterstitial(RenderBackend& b) {
  OverlayRect c = card(b, {0.16f, 0.5f, 0.95f, 1});
  disc(b, c.x + c.w / 2, c.y + c.h * 0.5f, c.w * 0.22f, {0.16f, 0.5f, 0.95f, 0.25f});
  Labels l(b);
  l.text("Test Ad", 56, kWhite, {c.x, c.y, c.w, c.h * 0.12f});
  l.text("Tovrin interstitial", 72, kInk, {c.x, c.y + c.h * 0.18f, c.w, c.h * 0.12f});
  l.text("Close it with the button above", 40, kInk, {c.x, c.y + c.h * 0.8f, c.w, c.h * 0.1f});
  closeButton(b);
}

void DrawRewarded(RenderBackend& b, double secondsLeft, double totalSeconds, bool earned) {
  OverlayRect c = card(b, {0.2f, 0.7f, 0.35f, 1});
  // A play badge in the middle and the countdown as a bar that fills up.
  float cx = c.x + c.w / 2, cy = c.y + c.h * 0.48f, r = c.w * 0.2f;
  disc(b, cx, cy, r, {0.2f, 0.7f, 0.35f, 0.25f});
  RenderVertex tri[3] = {{cx - r * 0.35f, cy - r * 0.45f, {0.2f, 0.7f, 0.35f, 1}},
                         {cx + r * 0.5f, cy, {0.2f, 0.7f, 0.35f, 1}},
                         {cx - r * 0.35f, cy + r * 0.45f, {0.2f, 0.7f, 0.35f, 1}}};
  b.DrawTriangles(tri, 3, nullptr, 0, 0);
  OverlayRect track{c.x + c.w * 0.1f, c.y + c.h * 0.85f, c.w * 0.8f, c.h * 0.04f};
  fill(b, track, {0.82f, 0.84f, 0.88f, 1});
  // The earned case is tested first, because watching past the reward time also makes secondsLeft
  // negative. A total of zero must not reach the division. With 2 of 5 seconds left the bar is 1 -
  // 2 / 5 = 0.6 full.
  float done = earned || totalSeconds <= 0 ? (earned ? 1.0f : 0.0f)
               : secondsLeft < 0          ? 0.0f
                                          : static_cast<float>(std::clamp(1.0 - secondsLeft / totalSeconds, 0.0, 1.0));
  fill(b, {track.x, track.y, track.w * done, track.h}, {0.2f, 0.7f, 0.35f, 1});
  Labels l(b);
  l.text("Test Ad", 56, kWhite, {c.x, c.y, c.w, c.h * 0.12f});
  l.text("Tovrin rewarded video", 72, kInk, {c.x, c.y + c.h * 0.16f, c.w, c.h * 0.1f});
  // Rounded up, so 2.1 seconds left reads as 3 and 0 does not appear while time remains.
  std::string status = earned ? "Reward earned: close the video"
                       : secondsLeft < 0 ? "Watch to the end for the reward"
                                         : "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft))) + " s";
  l.text(status, 48, kInk, {c.x, c.y + c.h * 0.72f, c.w, c.h * 0.1f});
  closeButton(b);
}

void DrawMediationSuite(RenderBackend& b, const std::vector<std::pair<std::string, bool>>& adapters) {
  OverlayRect c = card(b, {0.45f, 0.3f, 0.8f, 1});
  float rowH = c.h * 0.08f;
  // Eight rows are what the card holds: they are 0.104 card heights apart, so the eighth ends at
  // 0.18 + 7 * 0.104 + 0.08 = 0.988, and a ninth would start below the card.
  for (size_t i = 0; i < adapters.size() && i < 8; ++i) {
    float y = c.y + c.h * 0.18f + static_cast<float>(i) * rowH * 1.3f;
    fill(b, {c.x + c.w * 0.08f, y, c.w * 0.84f, rowH}, {0.88f, 0.9f, 0.94f, 1});
    Color dot = adapters[i].second ? Color{0.2f, 0.7f, 0.35f, 1} : Color{0.9f, 0.3f, 0.25f, 1};
    disc(b, c.x + c.w * 0.14f, y + rowH / 2, rowH * 0.3f, dot);
  }
  Labels l(b);
  l.text("Mediation test suite", 56, kWhite, {c.x, c.y, c.w, c.h * 0.12f});
  for (size_t i = 0; i < adapters.size() && i < 8; ++i) {
    // Must stay the same formula as in the loop above, or the labels leave their rows.
    float y = c.y + c.h * 0.18f + static_cast<float>(i) * rowH * 1.3f;
    l.text(adapters[i].first + (adapters[i].second ? ": ready" : ": not ready"), 44, kInk,
           {c.x + c.w * 0.2f, y, c.w * 0.7f, rowH});
  }
  closeButton(b);
}

}  // namespace pf::ads
