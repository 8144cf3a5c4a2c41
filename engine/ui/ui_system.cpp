#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/input/input.hpp"
#include "engine/platform/toast.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/draw.hpp"
#include "engine/ui/gui.hpp"

namespace pf::ui {

namespace {
constexpr float kPressedScale = 0.95f;  // a held button shrinks a little about its pivot

bool isRaycastTarget(const GameObject& o) {
  if (auto* im = o.GetComponent<Image>(); im && im->enabled() && im->raycastTarget) return true;
  if (auto* t = o.GetComponent<Text>(); t && t->enabled() && t->raycastTarget) return true;
  if (auto* b = o.GetComponent<Button>(); b && b->enabled()) return true;
  return false;
}

// Output pixels per interface unit.
float interfaceUnit(const RenderBackend& b) {
  return std::min(static_cast<float>(Screen::width) / kReferenceWidth,
                  static_cast<float>(Screen::height) / kReferenceHeight) *
         OutputScale(b);
}
}  // namespace

UiSystem::UiSystem(Scene& scene) : scene_(scene), cache_(std::make_unique<DrawCache>()) {
  context_->uiSystem = this;
  Toast::Reset();
  GUI::BeginPass();
  layers_[0] = RenderLayers::Add(100, [this](RenderBackend& b) { DrawCanvases(b); });
  layers_[1] = RenderLayers::Add(200, [this](RenderBackend& b) { DrawBoxes(b); });
  layers_[2] = RenderLayers::Add(300, [this](RenderBackend& b) { DrawOverlays(b); });
  // An offscreen capture's backend lives for one picture; its textures go with it.
  watch_ = RenderLayers::WatchBackends([this](RenderBackend* b) { cache_->Forget(b, false); });
}

UiSystem::~UiSystem() {
  for (int id : layers_) RenderLayers::Remove(id);
  RenderLayers::Unwatch(watch_);
  if (context_->uiSystem == this) context_->uiSystem = nullptr;
}

std::vector<UiSystem::Node> UiSystem::Collect(bool pressedLook) const {
  std::vector<Node> out;
  collect(pressedLook, out);
  return out;
}

void UiSystem::collect(bool pressedLook, std::vector<Node>& out) const {
  out.clear();
  std::vector<Canvas*>& roots = roots_;
  roots.clear();
  scene_.ForEachObjectOfType<Canvas>([&](Canvas* c) {
    if (!c->isActiveAndEnabled()) return;
    GameObject* p = c->gameObject()->parent();
    if (p && p->GetComponentInParent<Canvas>()) return;  // drawn with its parent canvas
    roots.push_back(c);
  });
  // Stable by hand: a stable sort takes a buffer each call, and the canvases are few.
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && roots[j]->sortingOrder < roots[j - 1]->sortingOrder; --j)
      std::swap(roots[j], roots[j - 1]);
  auto walk = [&](auto& self, GameObject* o, NodeFrame f) -> void {
    if (!o->activeInHierarchy()) return;
    if (pressedLook)
      if (auto* b = o->GetComponent<Button>(); b && b->pressed() && b->usable()) {
        auto* rt = o->GetComponent<RectTransform>();
        Vec2 p = rt ? Vec2{f.rect.x + f.rect.width * rt->pivot.x, f.rect.y + f.rect.height * rt->pivot.y}
                    : f.rect.center();
        f.toScreen = f.toScreen * Affine::Translate(p.x, p.y) * Affine::Scale(kPressedScale, kPressedScale) *
                     Affine::Translate(-p.x, -p.y);
      }
    out.push_back({o, f});
    for (auto& ch : o->children()) self(self, ch.get(), ChildFrame(f, *ch));
  };
  for (Canvas* c : roots) walk(walk, c->gameObject(), CanvasFrame(*c));
}

UiSystem::Hit UiSystem::HitTest(Vec2 screen) const {
  collect(false, hitNodes_);
  const auto& nodes = hitNodes_;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!isRaycastTarget(*it->object)) continue;
    Affine inv;
    if (!it->frame.toScreen.Invert(inv) || !it->frame.rect.Contains(inv(screen))) continue;
    Hit hit{it->object, nullptr};
    // The press goes to the nearest button at or above the graphic, within its canvas.
    for (GameObject* o = it->object; o; o = o->parent()) {
      if (auto* b = o->GetComponent<Button>(); b && b->enabled()) {
        hit.button = b;
        break;
      }
      if (o->GetComponent<Canvas>()) break;
    }
    return hit;
  }
  return {};
}

bool UiSystem::PressAt(Vec2 screen) {
  if (auto old = std::static_pointer_cast<Button>(pressed_.lock())) old->pressed_ = false;
  pressed_.reset();
  Hit hit = HitTest(screen);
  if (!hit) return false;
  if (hit.button && hit.button->usable()) {
    hit.button->pressed_ = true;
    pressed_ = hit.button->sharedSelf();
  }
  return true;
}

bool UiSystem::ReleaseAt(Vec2 screen) {
  auto b = std::static_pointer_cast<Button>(pressed_.lock());
  pressed_.reset();
  if (!b) return false;
  b->pressed_ = false;
  if (HitTest(screen).button != b.get()) return false;  // released elsewhere: no click
  return b->Click();
}

bool UiSystem::ClickAt(Vec2 screen) {
  PressAt(screen);
  return ReleaseAt(screen);
}

void UiSystem::BeginFrame() {
  Toast::Advance(Time::unscaledDeltaTime);
  bool down = Input::rawPointerDown(), up = Input::GetMouseButtonUp(0);
  if (!down && !up) return;
  Vec2 p = Input::mousePosition();
  // Down, up and still held: the old press ended and a new one began within the frame.
  bool releaseFirst = down && up && Input::GetMouseButton(0);
  if (releaseFirst) ReleaseAt(p);
  if (down && PressAt(p)) Input::ConsumePointerDown();
  if (up && !releaseFirst) ReleaseAt(p);
}

void UiSystem::EndFrame() {
  GUI::BeginPass();
  scene_.RunGUI();
}

void UiSystem::DrawCanvases(RenderBackend& backend) {
  collect(true, drawNodes_);
  const auto& nodes = drawNodes_;
  // The tint each button gives its graphic (the last button's where two share one), sorted
  // by graphic for the look-up; the buttons on screen are few.
  tints_.clear();
  for (auto& n : nodes)
    if (auto* b = n.object->GetComponent<Button>(); b && b->enabled())
      if (Image* g = b->graphic()) {
        auto same = std::find_if(tints_.begin(), tints_.end(), [&](auto& t) { return t.first == g; });
        if (same != tints_.end()) same->second = b->currentTint();
        else tints_.emplace_back(g, b->currentTint());
      }
  std::sort(tints_.begin(), tints_.end(), [](auto& a, auto& b) { return a.first < b.first; });
  auto tintOf = [&](const Image* im) {
    auto t = std::lower_bound(tints_.begin(), tints_.end(), im, [](auto& a, const Image* b) { return a.first < b; });
    return t != tints_.end() && t->first == im ? t->second : Color{1, 1, 1, 1};
  };
  // The box of a node's rectangle in output pixels, and whether it stays upright.
  auto box = [&](const NodeFrame& f, float& x0, float& y0, float& x1, float& y1) {
    const Rect& r = f.rect;
    Vec2 a = ToOutput(backend, f.toScreen({r.x, r.y})), b = ToOutput(backend, f.toScreen({r.x + r.width, r.y + r.height}));
    Vec2 c = ToOutput(backend, f.toScreen({r.x, r.y + r.height})), d = ToOutput(backend, f.toScreen({r.x + r.width, r.y}));
    x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return f.toScreen.b == 0 && f.toScreen.c == 0;
  };
  // A card drawn whole over others (the reward card over the complete panel, the shop over the
  // menu) hides what lies wholly under its opaque middle: that is not drawn at all.
  covers_.clear();
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto* im = nodes[i].object->GetComponent<Image>();
    if (!im || !im->enabled() || !im->sprite || (im->imageType == ImageType::Filled && im->fillAmount < 1)) continue;
    Color c = im->color, t = tintOf(im);
    if (c.a * t.a < 1) continue;
    float x0, y0, x1, y1;
    if (!box(nodes[i].frame, x0, y0, x1, y1)) continue;
    float drawn = std::max(nodes[i].frame.rect.width, nodes[i].frame.rect.height) *
                  nodes[i].frame.toScreen.uniformScale() * OutputScale(backend);
    DrawCache::Tex tex = cache_->SpriteTexture(backend, im->sprite.sprite, drawn);
    if (!tex.id || !(tex.opaqueU1 > tex.opaqueU0) || !(tex.opaqueV1 > tex.opaqueV0)) continue;
    // Flipped rectangles (a negative scale) map u from the other side.
    const Rect& r = nodes[i].frame.rect;
    Vec2 p = ToOutput(backend, nodes[i].frame.toScreen({r.x + r.width * tex.opaqueU0, r.y + r.height * (1 - tex.opaqueV0)}));
    Vec2 q = ToOutput(backend, nodes[i].frame.toScreen({r.x + r.width * tex.opaqueU1, r.y + r.height * (1 - tex.opaqueV1)}));
    constexpr float kEdge = 2;  // filtered edge pixels of the opaque part may show what is below
    Cover cv{i, std::min(p.x, q.x) + kEdge, std::min(p.y, q.y) + kEdge, std::max(p.x, q.x) - kEdge,
             std::max(p.y, q.y) - kEdge};
    if (cv.x1 > cv.x0 && cv.y1 > cv.y0) covers_.push_back(cv);
  }
  auto hidden = [&](size_t i) {
    if (covers_.empty() || covers_.back().node <= i) return false;
    float x0, y0, x1, y1;
    box(nodes[i].frame, x0, y0, x1, y1);
    // A text's outline and its lines' ink may stand a little past its rectangle.
    constexpr float kPad = 8;
    x0 -= kPad, y0 -= kPad, x1 += kPad, y1 += kPad;
    for (const Cover& cv : covers_)
      if (cv.node > i && x0 >= cv.x0 && y0 >= cv.y0 && x1 <= cv.x1 && y1 <= cv.y1) return true;
    return false;
  };
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (hidden(i)) continue;
    if (auto* im = n.object->GetComponent<Image>(); im && im->enabled()) DrawImage(backend, *cache_, *im, n.frame, tintOf(im));
    if (auto* tx = n.object->GetComponent<Text>(); tx && tx->enabled()) DrawText(backend, *cache_, *tx, n.frame);
  }
  cache_->Sweep(backend);
}

void UiSystem::DrawBoxes(RenderBackend& backend) {
  float unit = interfaceUnit(backend);
  if (unit <= 0) return;
  for (auto& box : GUI::Boxes()) {
    float x = box.position.x * unit, y = box.position.y * unit;
    float w = box.position.width * unit, h = box.position.height * unit;
    if (w <= 0 || h <= 0) continue;
    FillRoundedRect(backend, x, y, w, h, 6 * unit, {0.05f, 0.05f, 0.05f, 0.6f});
    float pad = 6 * unit;
    DrawTextBox(backend, *cache_, box.text, box.style.richText, box.style.fontSize, unit, box.style.color,
                box.style.alignment, x + pad, y + pad, w - 2 * pad, h - 2 * pad);
  }
}

void UiSystem::DrawOverlays(RenderBackend& backend) {
  std::string text = Toast::Current();
  if (!text.empty()) DrawToastBox(backend, *cache_, text);
}

void UiSystem::ForgetBackend(RenderBackend& backend) { cache_->Forget(&backend, true); }

}  // namespace pf::ui
