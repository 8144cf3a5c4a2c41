#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace pf::ui {

// The largest font size, at most `size`, at which `measure(size)` (the text's width and
// height in pixels) fits a box of boxWidth × boxHeight; 1 when nothing fits.
int FitFontSize(int size, float boxWidth, float boxHeight, const std::function<Vec2(int)>& measure);

// A piece of text in one style, from rich text.
struct TextRun {
  std::string text;
  bool bold = false;
  bool hasColor = false;
  Color color;
  int size = 0;  // 0: the style's size
  bool operator==(const TextRun&) const = default;
};
using RichLine = std::vector<TextRun>;

// Splits rich text into lines of styled runs. Understands <b>, <i> (drawn upright),
// <color=#rrggbb[aa]> or <color=name>, <size=n> and their closing tags; anything else that
// looks like a tag stays as text, as do unbalanced closing tags.
std::vector<RichLine> ParseRichText(const std::string& text, bool bold = false);
// The text without the tags ParseRichText understands.
std::string StripRichText(const std::string& text);
// Lines of plain text.
std::vector<std::string> SplitLines(const std::string& text);
// The same into `out`, reusing its strings (a draw keeps them between frames).
void SplitLines(const std::string& text, std::vector<std::string>& out);

}  // namespace pf::ui
