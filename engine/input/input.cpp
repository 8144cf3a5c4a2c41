#include "engine/input/input.hpp"

#include "engine/core/time.hpp"

namespace pf {

Input::State Input::s_{};

bool Input::hasEdges() {
  if (s_.down || s_.up) return true;
  for (bool k : s_.keys)
    if (k) return true;
  return false;
}

void Input::clearEdges() {
  s_.down = s_.up = false;
  for (bool& k : s_.keys) k = false;
  if (!s_.held) s_.consumed = false;  // a consumed press stays consumed while held
  s_.claimed = false;
}

// A batch fed during frame f is for frame f (a source inside the frame) or f + 1 (events
// polled between frames); a batch still unread after that, or from an earlier run of the
// clock, is stale.
static bool staleUnread(long long fed) { return Time::frameCount > fed + 1 || Time::frameCount < fed; }

void Input::read() {
  if (s_.claimed) {
    if (s_.claimFrame != Time::frameCount) clearEdges();
    return;
  }
  if (!hasEdges()) return;
  if (staleUnread(s_.fedFrame)) {
    clearEdges();
    return;
  }
  s_.claimed = true;
  s_.claimFrame = Time::frameCount;
}

void Input::feed() {
  if (s_.claimed || (hasEdges() && staleUnread(s_.fedFrame))) clearEdges();
  if (!hasEdges()) s_.fedFrame = Time::frameCount;
}

bool Input::GetMouseButtonDown(int b) {
  read();
  return b == 0 && s_.down && !s_.consumed;
}
bool Input::GetMouseButton(int b) { return b == 0 && s_.held && !s_.consumed; }
bool Input::GetMouseButtonUp(int b) {
  read();
  return b == 0 && s_.up;
}
Vec2 Input::mousePosition() { return s_.pos; }
bool Input::GetKeyDown(KeyCode k) {
  read();
  return s_.keys[static_cast<int>(k)];
}
bool Input::pointerOverUI() {
  read();
  return s_.consumed && (s_.held || s_.down);
}

void Input::BeginFrame() {
  if (s_.claimed || (hasEdges() && staleUnread(s_.fedFrame))) clearEdges();
}
void Input::SetPointer(Vec2 p) { s_.pos = p; }
void Input::PressPointer() {
  feed();
  s_.down = true;
  s_.held = true;
  s_.consumed = false;
}
void Input::ReleasePointer() {
  feed();
  if (s_.held) s_.up = true;
  s_.held = false;
}
void Input::PressKey(KeyCode k) {
  feed();
  s_.keys[static_cast<int>(k)] = true;
}
void Input::ConsumePointerDown() {
  read();
  s_.consumed = true;
}
bool Input::rawPointerDown() {
  read();
  return s_.down;
}
void Input::Reset() { s_ = State{}; }

}  // namespace pf
