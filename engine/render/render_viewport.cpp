/*
 * Works out the letterbox in whole pixels and publishes it through the Screen fields of the
 * current engine context.
 */
#include "engine/render/render_viewport.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_context.hpp"
#include "engine/render/screen.hpp"

namespace pf {

PixelRect FitPortraitViewport(int drawW, int drawH, int winW) {
  drawW = std::max(drawW, 1);
  drawH = std::max(drawH, 1);
  // A 1920x1080 area first gives a height of 3413, too tall, so the height rules: 607x1080 at x
  // 656.
  int vw = drawW, vh = drawW * 16 / 9;
  if (vh > drawH) {
    vh = drawH;
    vw = drawH * 9 / 16;
  }
  vw = std::max(vw, 1);
  vh = std::max(vh, 1);
  int vx = (drawW - vw) / 2, vy = (drawH - vh) / 2;
  Screen::width = vw;
  Screen::height = vh;
  // Offsets are stored in window points, sizes in drawable pixels.
  float pointsPerPixel = winW > 0 ? static_cast<float>(winW) / static_cast<float>(drawW) : 1.0f;
  Screen::viewportX = static_cast<int>(std::lround(vx * pointsPerPixel));
  Screen::viewportY = static_cast<int>(std::lround(vy * pointsPerPixel));
  Screen::windowScale = pointsPerPixel;
  return {vx, vy, vw, vh};
}

}  // namespace pf
