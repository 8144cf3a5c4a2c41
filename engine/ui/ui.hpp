#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/binding.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/render/sprite.hpp"

// The retained UI toolkit: canvases of rect-transformed images, texts and buttons.
// The types live in pf::ui because pf::Image is the rasteriser's pixel buffer; content
// names them plainly ("Canvas", "RectTransform", "Image", "Text", "Button").
namespace pf::ui {

// Reference width and height every canvas lays out in; screens scale it uniformly.
constexpr float kReferenceWidth = 1080;
constexpr float kReferenceHeight = 1920;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

// Maps a point p to (a*p.x + c*p.y + e, b*p.x + d*p.y + f).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Vec2 operator()(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Affine operator*(const Affine& o) const;  // this after o
  bool Invert(Affine& out) const;           // false when singular (scale 0)
  float uniformScale() const;               // sqrt(|det|)
  static Affine Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine Rotate(float degrees);
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// Column 0..2 (left, centre, right) and row 0..2 (upper, middle, lower).
inline int AnchorColumn(TextAnchor a) { return static_cast<int>(a) % 3; }
inline int AnchorRow(TextAnchor a) { return static_cast<int>(a) / 3; }

// Root of a UI tree. Scales the reference resolution uniformly into the screen so the
// layout keeps its proportions.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{kReferenceWidth, kReferenceHeight};
  int sortingOrder = 0;

  // Screen pixels per reference unit for the current Screen size.
  float scaleFactor() const;
  // The canvas area in reference units (at least the reference resolution in one axis).
  Rect rect() const;
};

// Placement of a UI object inside its parent's rectangle, in reference units, origin at the
// bottom left: anchors are fractions of the parent, the pivot a fraction of this rectangle.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  // This rectangle within a parent rectangle (both in the parent's local units).
  Rect LocalRect(const Rect& parent) const;
  // Where the object stands on the screen: pixels, origin bottom left (Input's coordinates);
  // the bounding box when rotated. Empty when the object is under no canvas.
  Rect screenRect() const;
  // Local rectangle and local-to-screen mapping, from the canvas down (scale and rotation
  // of every transform on the way included). False when the object is under no canvas.
  bool Resolve(Rect& local, Affine& toScreen) const;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A rectangle of colour or a sprite, optionally partly filled (a progress bar).
class Image : public Component {
 public:
  SpriteRef sprite;  // none: plain colour
  Color color{1, 1, 1, 1};
  // Not `type`: in content that key names the component.
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool raycastTarget = true;  // blocks the pointer from reaching the world behind
};

// A text label. Too long a text shrinks until it fits its rectangle.
class Text : public Component {
 public:
  std::string text;
  int fontSize = 40;  // reference units
  Color color{0, 0, 0, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  Color outlineColor{0, 0, 0, 1};
  float outlineWidth = 0;  // reference units; 0: no outline
  bool raycastTarget = false;
};

// A clickable control: runs its bindings once when released over itself after a press that
// began on it, while interactable.
class Button : public Component {
 public:
  bool interactable = true;
  // False while what the button offers cannot be had now (a video that has not loaded): it
  // looks and acts as not interactable, and `interactable` stays its owner's to set.
  bool available = true;
  std::vector<Binding> onClick;
  Link<Image> targetGraphic;  // tinted by state; empty: the Image on this object
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Runs onClick as a click would: nothing when not interactable or not active. Errors in a
  // bound operation are logged and the remaining bindings still run.
  bool Click();
  // Runs before every click's bindings (the game's click sound); empty by default. Each
  // game has its own.
  struct ClickHook {
    std::function<void()> fn;
  };
  static inline constexpr PerGame<&ClickHook::fn> onAnyClick{};
  bool usable() const { return interactable && available; }
  bool pressed() const { return pressed_; }
  // The graphic that shows the button's state.
  Image* graphic() const;
  Color currentTint() const;

 private:
  friend class UiSystem;
  bool pressed_ = false;
};

}  // namespace pf::ui

namespace pf {
template <>
struct EnumNames<ui::TextAnchor> {
  static constexpr const char* const names_[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
  static constexpr const char* const* names = names_;
  static constexpr int count = 9;
};
template <>
struct EnumNames<ui::ImageType> {
  static constexpr const char* const names_[] = {"Simple", "Filled"};
  static constexpr const char* const* names = names_;
  static constexpr int count = 2;
};
template <>
struct EnumNames<ui::FillMethod> {
  static constexpr const char* const names_[] = {"Horizontal", "Vertical", "Radial360"};
  static constexpr const char* const* names = names_;
  static constexpr int count = 3;
};
}  // namespace pf
