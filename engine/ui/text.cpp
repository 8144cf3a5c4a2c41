/*
 * Breaks UI text into lines and styled runs and finds a font size that fits a box. ParseRichText
 * walks the text with a stack of styles, where an accepted opening tag pushes a changed copy of
 * the top style and its closing tag pops it. StripRichText joins the parsed runs again, so both
 * agree on what counts as a tag.
 */
#include "engine/ui/text.hpp"

#include <charconv>
#include <cstdlib>

namespace pf::ui {

int FitFontSize(int size, float boxWidth, float boxHeight, const std::function<Vec2(int)>& measure) {
  if (size < 1) return 1;
  auto fits = [&](int s) {
    Vec2 m = measure(s);
    // Up to half a pixel over the box still counts as fitting.
    return m.x <= boxWidth + 0.5f && m.y <= boxHeight + 0.5f;
  };
  if (fits(size)) return size;
  // Text size grows with the font size, so the largest fitting size is found by bisection.
  int lo = 1, hi = size - 1, best = 1;
  // `best` is the largest size seen to fit. From size 40, with 12 the largest that fits, the tries
  // are 20, 10, 15, 12 and 13, and 12 is returned.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  SplitLines(text, out);
  return out;
}

// An empty text gives one empty line, and a final newline adds one.
void SplitLines(const std::string& text, std::vector<std::string>& out) {
  size_t n = 0;
  auto next = [&]() -> std::string& {
    if (n == out.size()) out.emplace_back();
    std::string& s = out[n++];
    s.clear();
    return s;
  };
  std::string* line = &next();
  for (char ch : text) {
    // next() may reallocate the vector, so `line` has to be taken anew from it.
    if (ch == '\n') line = &next();
    else if (ch != '\r') *line += ch;
  }
  // Drops strings left over from a longer earlier text.
  out.resize(n);
}

namespace {

bool parseHexColor(std::string_view v, Color& out) {
  static const struct {
    const char* name;
    Color c;
  } named[] = {{"white", {1, 1, 1, 1}}, {"black", {0, 0, 0, 1}},     {"red", {1, 0, 0, 1}},
               {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}},    {"yellow", {1, 0.92f, 0.016f, 1}},
               {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}};
  for (auto& n : named)
    if (v == n.name) {
      out = n.c;
      return true;
    }
  if (v.size() != 7 && v.size() != 9) return false;
  if (v[0] != '#') return false;
  float ch[4] = {1, 1, 1, 1};
  // Each pair of digits becomes one channel: #ff8000 gives 1, 128/255 and 0, and alpha stays 1
  // without a fourth pair.
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    unsigned x = 0;
    auto r = std::from_chars(v.data() + 1 + i, v.data() + 3 + i, x, 16);
    if (r.ec != std::errc() || r.ptr != v.data() + 3 + i) return false;
    ch[i / 2] = static_cast<float>(x) / 255.0f;
  }
  out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

struct Style {
  bool bold;
  bool hasColor = false;
  Color color;
  int size = 0;
  std::string tag;  // what opened this style ("b", "color", ...)
};

}  // namespace

std::vector<RichLine> ParseRichText(const std::string& text, bool bold) {
  std::vector<RichLine> lines(1);
  std::vector<Style> stack{{bold}};
  std::string pending;
  // Ends the current run in the top style, so it must run before the stack or the line changes.
  auto flush = [&] {
    if (pending.empty()) return;
    const Style& s = stack.back();
    lines.back().push_back({pending, s.bold, s.hasColor, s.color, s.size});
    pending.clear();
  };
  for (size_t i = 0; i < text.size();) {
    char ch = text[i];
    if (ch == '\n') {
      flush();
      lines.emplace_back();
      ++i;
      continue;
    }
    if (ch == '<') {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string_view tag(text.data() + i + 1, close - i - 1);
        bool ending = !tag.empty() && tag[0] == '/';
        std::string_view body = ending ? tag.substr(1) : tag;
        std::string_view name = body.substr(0, body.find('='));
        std::string_view value = body.find('=') == std::string_view::npos ? std::string_view{}
                                                                          : body.substr(body.find('=') + 1);
        bool known = name == "b" || name == "i" || name == "color" || name == "size";
        if (known && ending) {
          // Only the innermost open tag can be closed: with b and then i open, a closing b stays
          // text. The bottom style has no tag and is never popped.
          if (stack.size() > 1 && stack.back().tag == name) {
            flush();
            stack.pop_back();
            i = close + 1;
            continue;
          }
        } else if (known) {
          Style s = stack.back();
          s.tag = std::string(name);
          bool ok = true;
          if (name == "b") {
            ok = value.empty();
            s.bold = true;
          } else if (name == "i") {
            // Italic changes no style, but it is pushed so that its closing tag finds a match.
            ok = value.empty();
          } else if (name == "color") {
            ok = parseHexColor(value, s.color);
            s.hasColor = true;
          } else {
            int n = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            ok = r.ec == std::errc() && r.ptr == value.data() + value.size() && n > 0;
            s.size = n;
          }
          if (ok) {
            flush();
            stack.push_back(s);
            i = close + 1;
            continue;
          }
        }
      }
    }
    // A refused tag gives only its first character to the text here; scanning goes on right after
    // it, so a valid tag further in is still found.
    pending += ch;
    ++i;
  }
  flush();
  return lines;
}

std::string StripRichText(const std::string& text) {
  std::string out;
  auto lines = ParseRichText(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    for (auto& r : lines[i]) out += r.text;
  }
  return out;
}

}  // namespace pf::ui
