#pragma once
#include "engine/core/context.hpp"
#include "engine/core/math.hpp"

namespace pf {

// The game's drawable area in pixels (the 9:16 letterboxed viewport of the window, or the
// headless run's virtual screen), as kept by the engine bound to this thread. Screen
// coordinates have their origin at the bottom left.
struct Screen {
  template <auto Field>
  using Value = ContextValue<&EngineContext::screen, Field>;
  static inline constexpr Value<&ScreenState::width> width{};
  static inline constexpr Value<&ScreenState::height> height{};
  // Where the viewport sits in the window (window pixels, origin top left), for input mapping.
  static inline constexpr Value<&ScreenState::viewportX> viewportX{};
  static inline constexpr Value<&ScreenState::viewportY> viewportY{};
  static inline constexpr Value<&ScreenState::windowScale> windowScale{};  // window pixels per screen pixel
  // SleepTimeout: -1 never sleep, -2 system setting
  static inline constexpr Value<&ScreenState::sleepTimeout> sleepTimeout{};
  // Asked for by the game; the desktop window stays a window.
  static inline constexpr Value<&ScreenState::fullScreen> fullScreen{};
  // Window pixel (origin top left) to screen coordinates (origin bottom left).
  static Vec2 FromWindow(float wx, float wy) {
    const ScreenState& s = EngineContext::Current().screen;
    float sx = (wx - static_cast<float>(s.viewportX)) / s.windowScale;
    float sy = (wy - static_cast<float>(s.viewportY)) / s.windowScale;
    return {sx, static_cast<float>(s.height) - sy};
  }
};

// Application-wide display timing the game may set at any time.
struct Application {
  // Frames per second; <= 0: as fast as vsync allows.
  static inline constexpr ContextValue<&EngineContext::screen, &ScreenState::targetFrameRate> targetFrameRate{};
};

}  // namespace pf
