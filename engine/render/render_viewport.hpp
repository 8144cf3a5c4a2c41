#pragma once

namespace pf {

struct PixelRect;

// Fits the game's 9:16 area in the middle of a window's drawable area (drawW x drawH real
// pixels; the window is winW points wide, fewer on high-density screens), sets
// Screen::width/height to its size in drawable pixels and Screen::viewportX/Y/windowScale
// so that Screen::FromWindow maps mouse points. Returns the area in drawable pixels.
PixelRect FitPortraitViewport(int drawW, int drawH, int winW);

}  // namespace pf
