#pragma once
#include <string>
#include <vector>

#include "engine/ui/ui.hpp"

namespace pf::ui {

// Text style of an immediate-mode box.
struct GUIStyle {
  int fontSize = 28;  // interface units
  TextAnchor alignment = TextAnchor::UpperCenter;
  bool richText = false;
  Color color{1, 1, 1, 1};
};

struct GUISkin {
  GUIStyle box;
};

// Immediate-mode boxes, called from Component::OnGUI. Positions are interface units with the
// origin at the top left of the screen, scaled like a canvas (1080 × 1920 reference).
namespace GUI {
inline GUISkin skin;

void Box(const Rect& position, const std::string& text, const GUIStyle& style);
void Box(const Rect& position, const std::string& text);  // the skin's box style

struct BoxCall {
  Rect position;
  std::string text;
  GUIStyle style;
};
// The boxes of the latest pass (the UI system draws them in layer 200).
const std::vector<BoxCall>& Boxes();
void BeginPass();  // clears the boxes; the UI system calls it before Scene::RunGUI
}  // namespace GUI

}  // namespace pf::ui
