#pragma once
#include "engine/core/math.hpp"

namespace pf {

enum class KeyCode { None, Escape, Space, Count };

// Pointer and keys as the game reads them this frame. A source (SDL events in a window, the
// script in a headless run) feeds it at the start of each frame; the UI may consume a press
// that landed on it so that the world behind does not see it.
class Input {
 public:
  // ---- what the game reads ----
  static bool GetMouseButtonDown(int button);  // pressed this frame (button 0: primary)
  static bool GetMouseButton(int button);      // held
  static bool GetMouseButtonUp(int button);    // released this frame
  static Vec2 mousePosition();                 // screen pixels, origin bottom left
  static bool GetKeyDown(KeyCode key);
  // The primary press of this frame landed on an active button or a blocking panel.
  static bool pointerOverUI();

  // ---- what sources and the UI write ----
  static void BeginFrame();  // clears this frame's edges
  static void SetPointer(Vec2 screen);
  static void PressPointer();    // down (edge and held)
  static void ReleasePointer();  // up (edge)
  static void PressKey(KeyCode key);
  static void ConsumePointerDown();  // the UI took this frame's press
  static bool rawPointerDown();      // this frame's press, even when consumed
  static void Reset();

 private:
  struct State {
    Vec2 pos{};
    bool held = false, down = false, up = false, consumed = false;
    bool keys[static_cast<int>(KeyCode::Count)] = {};
  };
  static State s_;
};

}  // namespace pf
