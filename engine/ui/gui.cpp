/*
 * Keeps the boxes of an immediate-mode pass in a list shared through the current engine context:
 * BeginPass empties it, Box appends copies in call order and Boxes() reads it.
 */
#include "engine/ui/gui.hpp"

#include "engine/core/context.hpp"

namespace pf::ui::GUI {

namespace {
struct Boxes {
  std::vector<BoxCall> calls;
};
std::vector<BoxCall>& boxes() { return EngineContext::Current().shared<Boxes>().calls; }
}  // namespace

void Box(const Rect& position, const std::string& text, const GUIStyle& style) {
  boxes().push_back({position, text, style});
}

void Box(const Rect& position, const std::string& text) { Box(position, text, skin.box); }

const std::vector<BoxCall>& Boxes() { return boxes(); }

void BeginPass() { boxes().clear(); }

}  // namespace pf::ui::GUI
