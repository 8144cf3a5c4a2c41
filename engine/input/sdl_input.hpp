#pragma once
#include <SDL.h>

namespace pf {
class Engine;
// Feeds one SDL event to the input state (pointer, touch, keys) and turns window focus loss
// and minimising into the application pause (and back). The window loop calls it.
void HandleSdlEvent(const SDL_Event& event, Engine& engine);
}  // namespace pf
