#pragma once
#include "engine/core/math.hpp"

namespace pf {

// The game's drawable area in pixels (the 9:16 letterboxed viewport of the window, or the
// headless run's virtual screen). Screen coordinates have their origin at the bottom left.
struct Screen {
  static inline int width = 540;
  static inline int height = 960;
  // Where the viewport sits in the window (window pixels, origin top left), for input mapping.
  static inline int viewportX = 0, viewportY = 0;
  static inline float windowScale = 1;  // window pixels per screen pixel
  static inline int sleepTimeout = -2;  // SleepTimeout: -1 never sleep, -2 system setting
  static inline bool fullScreen = false;  // asked for by the game; the desktop window stays a window
  // Window pixel (origin top left) to screen coordinates (origin bottom left).
  static Vec2 FromWindow(float wx, float wy) {
    float sx = (wx - viewportX) / windowScale;
    float sy = (wy - viewportY) / windowScale;
    return {sx, static_cast<float>(height) - sy};
  }
};

// Application-wide display timing the game may set at any time.
struct Application {
  static inline int targetFrameRate = -1;  // frames per second; <= 0: as fast as vsync allows
};

}  // namespace pf
