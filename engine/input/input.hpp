#pragma once
#include "engine/core/context.hpp"
#include "engine/core/math.hpp"

namespace pf {

enum class KeyCode { None, Escape, Space, Count };
static_assert(static_cast<int>(KeyCode::Count) == InputState::kKeys);

// Pointer and keys as the game reads them this frame (of the engine bound to this thread). A source (SDL events in a window, the
// script in a headless run) feeds it at the start of each frame; the UI may consume a press
// that landed on it so that the world behind does not see it.
//
// Edges (press, release, keys) arrive in batches: whatever is fed before a frame reads it.
// The first frame that reads a batch owns it, and the batch is dropped as soon as a later
// frame reads or new input arrives after it was read. So the window loop may poll events
// right before the frame and the headless script may feed inside the frame's first step:
// either way each edge is seen by exactly one frame, and BeginFrame may be called by any
// source, any number of times.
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
  static void BeginFrame();  // drops the edges a frame has already read; keeps unread ones
  static void SetPointer(Vec2 screen);
  static void PressPointer();    // down (edge and held)
  static void ReleasePointer();  // up (edge)
  static void PressKey(KeyCode key);
  static void ConsumePointerDown();  // the UI took this frame's press
  static bool rawPointerDown();      // this frame's press, even when consumed
  static void Reset();

 private:
  static bool hasEdges();
  static void clearEdges();
  static void read();  // a frame looks at the edges: claim the batch, or drop a stale one
  static void feed();  // new input: starts a new batch when the current one was read
};

}  // namespace pf
