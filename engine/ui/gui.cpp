#include "engine/ui/gui.hpp"

namespace pf::ui::GUI {

namespace {
std::vector<BoxCall>& boxes() {
  static std::vector<BoxCall> b;
  return b;
}
}  // namespace

void Box(const Rect& position, const std::string& text, const GUIStyle& style) {
  boxes().push_back({position, text, style});
}

void Box(const Rect& position, const std::string& text) { Box(position, text, skin.box); }

const std::vector<BoxCall>& Boxes() { return boxes(); }

void BeginPass() { boxes().clear(); }

}  // namespace pf::ui::GUI
