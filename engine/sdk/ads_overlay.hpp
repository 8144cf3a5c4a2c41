#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pf {
class RenderBackend;
}

namespace pf::ads {

// Output pixels, origin top left.
struct OverlayRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The banner's place: the SDK's 320 x 50 banner at the bottom centre, scaled like the canvas
// (a 1080-unit-wide reference where one density-independent unit is three units).
OverlayRect BannerRect(int outW, int outH);
// The close button of a full-window ad.
OverlayRect OverlayCloseButton(int outW, int outH);

void DrawBanner(RenderBackend& b);
void DrawInterstitial(RenderBackend& b);
// `secondsLeft` of `totalSeconds` until the reward; < 0: no countdown (headless).
// `earned`: the reward has been granted.
void DrawRewarded(RenderBackend& b, double secondsLeft, double totalSeconds, bool earned);
void DrawMediationSuite(RenderBackend& b, const std::vector<std::pair<std::string, bool>>& adapters);

}  // namespace pf::ads
