/*
 * Holds the maths, state rules and content registration of the UI components. A canvas turns the
 * screen size into a uniform scale and an area in reference units, RectTransform::LocalRect places
 * a child in its parent's area, and Resolve has the layout code chain these down to the object.
 * Affine carries the resulting mapping to screen pixels. Button picks its tint from its state and
 * runs its bindings in Click, while the registrations at the end bind field names to members and
 * check loaded values.
 */
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/layout.hpp"

namespace pf::ui {

// For example, Translate(10, 0) * Scale(2, 2) takes x = 3 to 16: scaled first, then moved.
Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
}

// `out` must be another object, since its fields are written while this one's are still read. When
// the result is false, `out` is unchanged.
bool Affine::Invert(Affine& out) const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return false;
  float id = 1.0f / det;
  out.a = d * id;
  out.b = -b * id;
  out.c = -c * id;
  out.d = a * id;
  // The inverse offset is the original one sent through the inverted matrix and negated, so out.a
  // to out.d must be set first.
  out.e = -(out.a * e + out.c * f);
  out.f = -(out.b * e + out.d * f);
  return true;
}

float Affine::uniformScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

Affine Affine::Rotate(float degrees) {
  float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

float Canvas::scaleFactor() const {
  // Validation refuses such values in content; the fallback covers ones set from code and avoids
  // dividing by zero.
  float rx = referenceResolution.x > 0 ? referenceResolution.x : kReferenceWidth;
  float ry = referenceResolution.y > 0 ? referenceResolution.y : kReferenceHeight;
  // The smaller ratio lets the whole reference area fit: with the default reference a 2160 × 4800
  // screen gives min(2, 2.5) = 2, and rect() is then 1080 × 2400.
  return std::min(static_cast<float>(Screen::width) / rx, static_cast<float>(Screen::height) / ry);
}

Rect Canvas::rect() const {
  float s = scaleFactor();
  // A screen without size gives scale 0; the empty area avoids the division.
  if (s <= 0) return {0, 0, 0, 0};
  return {0, 0, static_cast<float>(Screen::width) / s, static_cast<float>(Screen::height) / s};
}

Rect RectTransform::LocalRect(const Rect& p) const {
  float ax0 = p.x + p.width * anchorMin.x, ax1 = p.x + p.width * anchorMax.x;
  float ay0 = p.y + p.height * anchorMin.y, ay1 = p.y + p.height * anchorMax.y;
  // sizeDelta adds to the span between the anchors. Under a parent 1080 wide at x = 0, anchors 0
  // to 1, a sizeDelta.x of -40 and a centred pivot give w = 1040, px = 540 and a left edge at 20.
  float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
  float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

bool RectTransform::Resolve(Rect& local, Affine& toScreen) const {
  NodeFrame f;
  if (!ResolveFrame(gameObject(), f)) return false;
  local = f.rect;
  toScreen = f.toScreen;
  return true;
}

Rect RectTransform::screenRect() const {
  Rect r;
  Affine m;
  if (!Resolve(r, m)) return {};
  return BoundingBox(r, m);
}

Image* Button::graphic() const {
  if (Image* g = targetGraphic.get()) return g;
  return GetComponent<Image>();
}

Color Button::currentTint() const {
  // Disabled wins over pressed, so a held button that stops being usable shows disabledColor.
  if (!usable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

bool Button::Click() {
  if (!usable() || !isActiveAndEnabled()) return false;
  // A binding may destroy or deactivate this button; copy them first and keep it alive.
  auto self = sharedSelf();
  std::vector<Binding> calls = onClick;
  // The sound has a guard of its own, so an error in it does not stop the bindings.
  if (std::function<void()> sound = onAnyClick; sound) Scene::Guard(this, "click sound", [&] { sound(); });
  for (auto& b : calls) Scene::Guard(this, "onClick", [&] { b.Invoke(); });
  return true;
}

namespace {
void checkUnit(Vec2 v, const char* name, LoadContext& ctx) {
  if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) ctx.fail(std::string(name) + " must lie within 0..1");
}
}  // namespace

PF_REGISTER_COMPONENT(Canvas, [](auto& t) {
  t.field("referenceResolution", &Canvas::referenceResolution);
  t.field("sortingOrder", &Canvas::sortingOrder);
  t.validate([](const Canvas& c, LoadContext& ctx) {
    if (c.referenceResolution.x <= 0 || c.referenceResolution.y <= 0)
      ctx.fail("referenceResolution must be positive");
  });
});

PF_REGISTER_COMPONENT(RectTransform, [](auto& t) {
  t.field("anchorMin", &RectTransform::anchorMin);
  t.field("anchorMax", &RectTransform::anchorMax);
  t.field("pivot", &RectTransform::pivot);
  t.field("sizeDelta", &RectTransform::sizeDelta);
  t.field("anchoredPosition", &RectTransform::anchoredPosition);
  t.validate([](const RectTransform& r, LoadContext& ctx) {
    checkUnit(r.anchorMin, "anchorMin", ctx);
    checkUnit(r.anchorMax, "anchorMax", ctx);
    // Equal anchors are valid: the span is then zero and sizeDelta alone is the size.
    if (r.anchorMax.x < r.anchorMin.x || r.anchorMax.y < r.anchorMin.y)
      ctx.fail("anchorMax must not be below anchorMin");
  });
});

PF_REGISTER_COMPONENT(Image, [](auto& t) {
  t.field("sprite", &Image::sprite);
  t.field("color", &Image::color);
  t.field("imageType", &Image::imageType);
  t.field("fillMethod", &Image::fillMethod);
  t.field("fillOrigin", &Image::fillOrigin);
  t.field("fillAmount", &Image::fillAmount);
  t.field("fillClockwise", &Image::fillClockwise);
  t.field("raycastTarget", &Image::raycastTarget);
  t.validate([](const Image& i, LoadContext& ctx) {
    if (i.fillAmount < 0 || i.fillAmount > 1) ctx.fail("fillAmount must lie within 0..1");
    // Radial360 can start at any of four sides, the linear methods at either of two ends.
    int origins = i.fillMethod == FillMethod::Radial360 ? 4 : 2;
    if (i.fillOrigin < 0 || i.fillOrigin >= origins) ctx.fail("fillOrigin out of range for the fill method");
  });
});

PF_REGISTER_COMPONENT(Text, [](auto& t) {
  t.field("text", &Text::text);
  t.field("fontSize", &Text::fontSize);
  t.field("color", &Text::color);
  t.field("alignment", &Text::alignment);
  t.field("bold", &Text::bold);
  t.field("outlineColor", &Text::outlineColor);
  t.field("outlineWidth", &Text::outlineWidth);
  t.field("raycastTarget", &Text::raycastTarget);
  t.validate([](const Text& x, LoadContext& ctx) {
    if (x.fontSize <= 0) ctx.fail("fontSize must be positive");
    if (x.outlineWidth < 0) ctx.fail("outlineWidth must not be negative");
  });
});

PF_REGISTER_COMPONENT(Button, [](auto& t) {
  t.field("interactable", &Button::interactable);
  t.field("available", &Button::available);
  t.field("onClick", &Button::onClick);
  t.field("targetGraphic", &Button::targetGraphic);
  t.field("normalColor", &Button::normalColor);
  t.field("pressedColor", &Button::pressedColor);
  t.field("disabledColor", &Button::disabledColor);
});

}  // namespace pf::ui
