#include "engine/input/input.hpp"

#include "engine/core/time.hpp"

namespace pf {

namespace {
// This thread's game's pointer and keys (engine/core/context.hpp).
InputState& st() { return EngineContext::Current().input; }
}  // namespace

bool Input::hasEdges() {
  if (st().down || st().up) return true;
  for (bool k : st().keys)
    if (k) return true;
  return false;
}

void Input::clearEdges() {
  st().down = st().up = false;
  for (bool& k : st().keys) k = false;
  if (!st().held) st().consumed = false;  // a consumed press stays consumed while held
  st().claimed = false;
}

// A batch fed during frame f is for frame f (a source inside the frame) or f + 1 (events
// polled between frames); a batch still unread after that, or from an earlier run of the
// clock, is stale.
static bool staleUnread(long long fed) { return Time::frameCount > fed + 1 || Time::frameCount < fed; }

void Input::read() {
  if (st().claimed) {
    if (st().claimFrame != Time::frameCount) clearEdges();
    return;
  }
  if (!hasEdges()) return;
  if (staleUnread(st().fedFrame)) {
    clearEdges();
    return;
  }
  st().claimed = true;
  st().claimFrame = Time::frameCount;
}

void Input::feed() {
  if (st().claimed || (hasEdges() && staleUnread(st().fedFrame))) clearEdges();
  if (!hasEdges()) st().fedFrame = Time::frameCount;
}

bool Input::GetMouseButtonDown(int b) {
  read();
  return b == 0 && st().down && !st().consumed;
}
bool Input::GetMouseButton(int b) { return b == 0 && st().held && !st().consumed; }
bool Input::GetMouseButtonUp(int b) {
  read();
  return b == 0 && st().up;
}
Vec2 Input::mousePosition() { return st().pos; }
bool Input::GetKeyDown(KeyCode k) {
  read();
  return st().keys[static_cast<int>(k)];
}
bool Input::pointerOverUI() {
  read();
  return st().consumed && (st().held || st().down);
}

void Input::BeginFrame() {
  if (st().claimed || (hasEdges() && staleUnread(st().fedFrame))) clearEdges();
}
void Input::SetPointer(Vec2 p) { st().pos = p; }
void Input::PressPointer() {
  feed();
  st().down = true;
  st().held = true;
  st().consumed = false;
}
void Input::ReleasePointer() {
  feed();
  if (st().held) st().up = true;
  st().held = false;
}
void Input::PressKey(KeyCode k) {
  feed();
  st().keys[static_cast<int>(k)] = true;
}
void Input::ConsumePointerDown() {
  read();
  st().consumed = true;
}
bool Input::rawPointerDown() {
  read();
  return st().down;
}
void Input::Reset() { st() = InputState{}; }

}  // namespace pf
