#include "engine/input/sdl_input.hpp"

#include <optional>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/screen.hpp"

namespace pf {

namespace {

// The finger that drives the pointer; later fingers are ignored until it lifts.
std::optional<SDL_FingerID> gFinger;

// Touch coordinates are 0..1 of the window; but where the window has a renderer, SDL has
// already made them 0..1 of the renderer's viewport, which is the game's screen. Without a
// window (tests, or an event for a window already gone) the window is taken to be the
// letterboxed viewport centred in it.
Vec2 fingerToScreen(const SDL_TouchFingerEvent& f) {
  if (SDL_Window* win = SDL_GetWindowFromID(f.windowID); win && SDL_GetRenderer(win))
    return {f.x * static_cast<float>(Screen::width), (1.0f - f.y) * static_cast<float>(Screen::height)};
  float w = static_cast<float>(Screen::width) * Screen::windowScale + 2.0f * static_cast<float>(Screen::viewportX);
  float h = static_cast<float>(Screen::height) * Screen::windowScale + 2.0f * static_cast<float>(Screen::viewportY);
  if (SDL_Window* win = SDL_GetWindowFromID(f.windowID)) {
    int iw = 0, ih = 0;
    SDL_GetWindowSize(win, &iw, &ih);
    w = static_cast<float>(iw);
    h = static_cast<float>(ih);
  }
  return Screen::FromWindow(f.x * w, f.y * h);
}

void setPaused(Engine& engine, bool paused) {
  if (paused) {
    // The release may never come once the window has lost focus; a press must not stay held.
    Input::ReleasePointer();
    gFinger.reset();
  }
  engine.SetApplicationPaused(paused);
}

}  // namespace

void HandleSdlEvent(const SDL_Event& e, Engine& engine) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also reports touches as mouse events; the finger events below handle those.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      Input::SetPointer(Screen::FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      if (e.type == SDL_MOUSEBUTTONDOWN) Input::PressPointer();
      else Input::ReleasePointer();
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Input::SetPointer(Screen::FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      return;
    case SDL_FINGERDOWN:
      if (gFinger) return;
      gFinger = e.tfinger.fingerId;
      Input::SetPointer(fingerToScreen(e.tfinger));
      Input::PressPointer();
      return;
    case SDL_FINGERMOTION:
      if (gFinger == e.tfinger.fingerId) Input::SetPointer(fingerToScreen(e.tfinger));
      return;
    case SDL_FINGERUP:
      if (gFinger != e.tfinger.fingerId) return;
      gFinger.reset();
      Input::SetPointer(fingerToScreen(e.tfinger));
      Input::ReleasePointer();
      return;
    case SDL_KEYDOWN:
      if (e.key.repeat) return;  // a held key is one press
      switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:  // the phone's back key
          Input::PressKey(KeyCode::Escape);
          return;
        case SDLK_SPACE:
          Input::PressKey(KeyCode::Space);
          return;
        default:
          return;
      }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          setPaused(engine, true);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          setPaused(engine, false);
          return;
        default:
          return;
      }
    case SDL_APP_DIDENTERBACKGROUND:
      setPaused(engine, true);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      setPaused(engine, false);
      return;
    default:
      return;
  }
}

}  // namespace pf
