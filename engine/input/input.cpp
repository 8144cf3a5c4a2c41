#include "engine/input/input.hpp"

namespace pf {

Input::State Input::s_{};

bool Input::GetMouseButtonDown(int b) { return b == 0 && s_.down && !s_.consumed; }
bool Input::GetMouseButton(int b) { return b == 0 && s_.held && !s_.consumed; }
bool Input::GetMouseButtonUp(int b) { return b == 0 && s_.up; }
Vec2 Input::mousePosition() { return s_.pos; }
bool Input::GetKeyDown(KeyCode k) { return s_.keys[static_cast<int>(k)]; }
bool Input::pointerOverUI() { return s_.consumed; }

void Input::BeginFrame() {
  s_.down = s_.up = false;
  if (!s_.held) s_.consumed = false;  // a consumed press stays consumed while held
  for (bool& k : s_.keys) k = false;
}
void Input::SetPointer(Vec2 p) { s_.pos = p; }
void Input::PressPointer() {
  s_.down = true;
  s_.held = true;
  s_.consumed = false;
}
void Input::ReleasePointer() {
  if (s_.held) s_.up = true;
  s_.held = false;
}
void Input::PressKey(KeyCode k) { s_.keys[static_cast<int>(k)] = true; }
void Input::ConsumePointerDown() { s_.consumed = true; }
bool Input::rawPointerDown() { return s_.down; }
void Input::Reset() { s_ = State{}; }

}  // namespace pf
