/*
 * Drives the UI through a real engine and scene: layout, pointer input, drawing, toasts, and
 * panels loaded from JSON. Pointer events are queued as a closure that runs at the start of the
 * next frame; the UI system then decides whether a button, a blocking image or the world gets the
 * press, and probe counters record the outcome. Drawing goes to a fake backend that keeps
 * triangles and texture sizes, so tests compare positions, colours and draw order without a
 * window. Screen, Input, Time and the trace sink are global, so the fixture sets up or clears what
 * its tests depend on. Image filling, text fitting and rich text are tested as plain functions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/content/content.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/toast.hpp"
#include "engine/platform/trace.hpp"
#include "engine/render/screen.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/draw.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
using namespace pf::ui;

namespace {

// Plays both sides of the input split: hits counts button clicks that arrive through a binding,
// while worldDowns counts presses that gameplay code sees in Update.
struct UiProbe : Component {
  int hits = 0, worldDowns = 0;
  std::string box;
  void Hit() { ++hits; }
  void Update() override {
    // Stays unchanged when the UI takes the press, which requires the UI to have claimed it before
    // Update runs in that frame.
    if (Input::GetMouseButtonDown(0)) ++worldDowns;
  }
  void OnGUI() override {
    // An empty string means no box is asked for, so clearing it makes the box vanish on the next
    // pass.
    if (!box.empty()) GUI::Box({0, 0, 420, 64}, box);
  }
};
PF_REGISTER_COMPONENT(UiProbe, [](auto& t) { t.op("Hit", &UiProbe::Hit); });

// Feeds the pointer like a window or script source would, at the start of the frame.
struct ScriptedInput : EngineSystem {
  std::function<void()> next;
  void BeginFrame() override {
    // Input's own start-of-frame step comes first, so the scripted events land in the new frame.
    Input::BeginFrame();
    if (next) next();
    // Dropped after one run, otherwise the same press would be repeated on each following frame.
    next = nullptr;
  }
};

// Records draws instead of painting them. Pixel data and clip rectangles are ignored, so the
// recorded positions are those before any clipping.
struct FakeBackend : RenderBackend {
  struct Draw {
    TextureId tex;
    std::vector<RenderVertex> v;
  };
  std::vector<Draw> draws;
  std::map<TextureId, std::pair<int, int>> textures;
  TextureId nextId = 0;
  int width() const override { return Screen::width; }
  int height() const override { return Screen::height; }
  TextureId CreateTexture(int w, int h, const uint8_t*) override {
    // Ids start at 1, which leaves 0 to mean a draw without a texture; several tests check for
    // that.
    textures[++nextId] = {w, h};
    return nextId;
  }
  void UpdateTexture(TextureId, const uint8_t*) override {}
  // Destroyed textures leave the map, so its size is the number alive and not the number ever
  // made.
  void DestroyTexture(TextureId t) override { textures.erase(t); }
  void DrawTriangles(const RenderVertex* v, int, const int* idx, int n, TextureId tex) override {
    Draw d{tex, {}};
    // Resolves the indices, so v holds three vertices per triangle in drawing order and needs no
    // index list.
    for (int i = 0; i < n; ++i) d.v.push_back(v[idx[i]]);
    draws.push_back(std::move(d));
  }
  void SetClip(int, int, int, int) override {}
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    Input::Reset();
    // Half of the 1080 × 1920 reference, so in these tests one canvas unit is half a pixel unless
    // a test changes the screen.
    Screen::width = 540;
    Screen::height = 960;
    // Put in ahead of the UI system: the tests expect a press to be handled in the very frame that
    // scripts it.
    input = engine.AddSystem(std::make_unique<ScriptedInput>());
    ui = engine.AddSystem(std::make_unique<UiSystem>(scene));
    canvasObj = scene.CreateObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
    world = scene.CreateObject("World")->AddComponent<UiProbe>();
  }
  void TearDown() override {
    // Screen outlives the fixture, and the layout test leaves it at another size.
    Screen::width = 540;
    Screen::height = 960;
    // The toast test's sink refers to a local vector, so it must be gone before another test can
    // trace.
    Trace::SetSink({});
  }
  // With both anchors on one point, sizeDelta is the plain size and pos the offset from that
  // point, in canvas units. A test that wants stretching sets the anchors apart afterwards.
  GameObject* element(const char* name, GameObject* parent, Vec2 size, Vec2 pos, Vec2 anchor = {0.5f, 0.5f}) {
    auto* o = scene.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->sizeDelta = size;
    rt->anchoredPosition = pos;
    return o;
  }
  // A button with an image, bound to `probe`'s Hit.
  Button* button(const char* name, GameObject* parent, Vec2 size, Vec2 pos, UiProbe* probe) {
    auto* o = element(name, parent, size, pos);
    o->AddComponent<ui::Image>();
    auto* b = o->AddComponent<Button>();
    Binding bind;
    bind.target = probe->gameObject();
    bind.op = "Hit";
    b->onClick.push_back(bind);
    return b;
  }
  // Takes one whole frame. A release() after it therefore falls in a later frame, with the button
  // held in between.
  void press(Vec2 p) {
    input->next = [p] {
      Input::SetPointer(p);
      Input::PressPointer();
    };
    engine.Frame(1.0 / 60);
  }
  void release(Vec2 p) {
    input->next = [p] {
      Input::SetPointer(p);
      Input::ReleasePointer();
    };
    engine.Frame(1.0 / 60);
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  // In screen pixels at the present Screen size, as the pointer calls expect. The object must have
  // a RectTransform, since the pointer is not checked.
  Vec2 centre(GameObject* o) { return o->GetComponent<RectTransform>()->screenRect().center(); }

  Engine engine;
  Scene& scene = engine.scene();
  ScriptedInput* input = nullptr;
  UiSystem* ui = nullptr;
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
  UiProbe* world = nullptr;
};

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  EXPECT_NEAR(got.width, want.width, 1e-3);
  EXPECT_NEAR(got.height, want.height, 1e-3);
}

TEST_F(UiTest, LayoutFollowsAnchorsPivotAndScreenSize) {
  // A bottom-centred bar, and inside it a child stretched to the bar with a 20-unit margin.
  auto* bar = element("Bar", canvasObj, {400, 100}, {0, 50}, {0.5f, 0});
  bar->GetComponent<RectTransform>()->pivot = {0.5f, 0};
  // With the anchors stretched below, sizeDelta is added to the parent's size: 400 − 40 = 360 by
  // 100 − 40 = 60 units.
  auto* fill = element("Fill", bar, {-40, -40}, {0, 0});
  auto* frt = fill->GetComponent<RectTransform>();
  frt->anchorMin = {0, 0};
  frt->anchorMax = {1, 1};
  // Top-right corner element, pivot at its own top right.
  auto* corner = element("Corner", canvasObj, {100, 200}, {-10, -10}, {1, 1});
  corner->GetComponent<RectTransform>()->pivot = {1, 1};

  struct Case {
    int w, h;
    Rect bar, fill, corner;
  };
  // Pixels from the bottom left. At 540 × 960 the corner's right edge is (1080 − 10) × 0.5 = 535,
  // less its width of 50 gives 485; its top is (1920 − 10) × 0.5 = 955, less 100 gives 855.
  const Case cases[] = {
      // 9:16 at half the reference: scale 0.5.
      {540, 960, {170, 25, 200, 50}, {180, 35, 180, 30}, {485, 855, 50, 100}},
      // Wider than 9:16: the height decides the scale (0.5) and the canvas is 1200 units wide.
      {600, 960, {200, 25, 200, 50}, {210, 35, 180, 30}, {545, 855, 50, 100}},
      // Full reference size: scale 1.
      {1080, 1920, {340, 50, 400, 100}, {360, 70, 360, 60}, {970, 1710, 100, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // No frame runs after the change, so screenRect() has to work from the current screen size and
    // not from a stored layout.
    Screen::width = c.w;
    Screen::height = c.h;
    expectRect(bar->GetComponent<RectTransform>()->screenRect(), c.bar);
    expectRect(frt->screenRect(), c.fill);
    expectRect(corner->GetComponent<RectTransform>()->screenRect(), c.corner);
  }
}

TEST_F(UiTest, ParentScaleActsAboutItsPivotAndObjectsOutsideCanvasesHaveNoRect) {
  auto* panel = element("Panel", canvasObj, {400, 400}, {0, 0});
  auto* child = element("Child", panel, {100, 100}, {100, 0});
  // Scales the child's size as well as its offset: 100 × 0.5 × 0.5 = 25 px wide, with its left
  // edge at 270 + 25 − 12.5 = 282.5.
  panel->transform.localScale = {0.5f, 0.5f, 1};
  // Panel centred at (270, 480) px; the child sits 100 units right of it, halved twice.
  expectRect(child->GetComponent<RectTransform>()->screenRect(), {270 + 25 - 12.5f, 480 - 12.5f, 25, 25});
  // No Canvas stands above it, so the expected result is an all-zero rect and not an error.
  auto* loose = scene.CreateObject("Loose")->AddComponent<RectTransform>();
  expectRect(loose->screenRect(), {});
}

TEST_F(UiTest, ButtonClicksOnceOnReleaseAndOnlyWhenInteractable) {
  auto* b = button("Play", canvasObj, {300, 120}, {0, 0}, world);
  Vec2 c = centre(b->gameObject());
  press(c);
  EXPECT_EQ(world->hits, 0) << "a press alone does not click";
  EXPECT_TRUE(b->pressed());
  frames(3);  // held
  release(c);
  EXPECT_EQ(world->hits, 1);
  EXPECT_FALSE(b->pressed());
  // Idle frames after the release must not click again.
  frames(2);
  EXPECT_EQ(world->hits, 1);

  b->interactable = false;
  press(c);
  release(c);
  EXPECT_EQ(world->hits, 1);
  // Calling Click() directly obeys the same switch as the pointer: it returns false and runs no
  // binding.
  EXPECT_FALSE(b->Click());
  EXPECT_EQ(world->hits, 1);
  b->interactable = true;
  EXPECT_TRUE(b->Click());
  EXPECT_EQ(world->hits, 2);
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  auto* a = button("A", canvasObj, {200, 100}, {-300, 0}, world);
  auto* b = button("B", canvasObj, {200, 100}, {300, 0}, world);
  press(centre(a->gameObject()));
  release(centre(b->gameObject()));  // dragged off onto another button
  // Button A covers 70 to 170 px across and 455 to 505 px up, so this point is well clear of it.
  press({5, 5});
  release(centre(a->gameObject()));  // press began off any button
  EXPECT_EQ(world->hits, 0);
  // Press and release within one frame (a scripted tap) still clicks once.
  Vec2 c = centre(a->gameObject());
  // press() and release() take a frame each, so a tap within one frame has to be scripted by hand.
  input->next = [c] {
    Input::SetPointer(c);
    Input::PressPointer();
    Input::ReleasePointer();
  };
  frames(1);
  EXPECT_EQ(world->hits, 1);
}

TEST_F(UiTest, PressesOnTheUiDoNotReachTheWorld) {
  // The targets are stacked without overlap, so each point tests one thing: the button is centred
  // 680 px up, the panel 280, the see-through image 480 and the hidden button 80.
  auto* b = button("Button", canvasObj, {200, 100}, {0, 400}, world);
  auto* panel = element("Panel", canvasObj, {600, 300}, {0, -400});
  panel->AddComponent<ui::Image>();  // raycast target by default
  auto* see = element("SeeThrough", canvasObj, {600, 300}, {0, 0});
  see->AddComponent<ui::Image>()->raycastTarget = false;
  auto* hidden = button("Hidden", canvasObj, {200, 100}, {0, -800}, world);
  hidden->gameObject()->SetActive(false);

  struct Case {
    const char* what;
    Vec2 at;
    bool reachesWorld;
  };
  const Case cases[] = {
      {"button", centre(b->gameObject()), false},
      {"blocking panel", centre(panel), false},
      {"image that is no raycast target", centre(see), true},
      {"hidden button", {270, 480 - 400}, true},
      {"empty screen", {20, 20}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter runs on through the cases, so each one compares against its own starting value.
    int before = world->worldDowns;
    press(c.at);
    EXPECT_EQ(world->worldDowns - before, c.reachesWorld ? 1 : 0);
    EXPECT_EQ(Input::pointerOverUI(), !c.reachesWorld);
    // Lifts the pointer so that the next case begins with a fresh press; in the first case it also
    // completes the click counted below.
    release(c.at);
  }
  EXPECT_EQ(world->hits, 1);  // only the visible button clicked
}

TEST_F(UiTest, TopmostTargetTakesThePress) {
  auto* low = button("Low", canvasObj, {400, 400}, {0, 0}, world);
  auto* overlayObj = scene.CreateObject("Overlay");
  // Must be higher than the order of the fixture's canvas, which is left at its default, so that
  // the overlay lies on top.
  overlayObj->AddComponent<Canvas>()->sortingOrder = 5;
  auto* cover = element("Cover", overlayObj, {200, 200}, {0, 0});
  cover->AddComponent<ui::Image>();
  // Spans 125 to 175 units from the button's centre: inside the button's 200 but outside the
  // cover's 100, so it can be hit while the overlay is shown.
  auto* icon = element("Icon", low->gameObject(), {50, 50}, {150, 150});  // child image of the button
  icon->AddComponent<ui::Image>();

  EXPECT_EQ(ui->HitTest(centre(low->gameObject())).object, cover);
  // The cover takes the hit although it has no button, so the press is blocked and does not fall
  // through to the one below.
  EXPECT_EQ(ui->HitTest(centre(low->gameObject())).button, nullptr);
  // A graphic inside a button hands its press to that button.
  EXPECT_EQ(ui->HitTest(centre(icon)).button, low);
  EXPECT_TRUE(ui->ClickAt(centre(icon)));
  EXPECT_FALSE(ui->ClickAt(centre(cover)));
  overlayObj->SetActive(false);
  EXPECT_TRUE(ui->ClickAt(centre(low->gameObject())));
  EXPECT_EQ(world->hits, 2);
}

TEST_F(UiTest, ClickBindingThatFailsIsLoggedAndOthersStillRun) {
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel l, const std::string& t) {
    if (l == LogLevel::Error) errors.push_back(t);
  });
  auto* b = button("B", canvasObj, {200, 100}, {0, 0}, world);
  Binding broken;  // no target
  broken.op = "Hit";
  // Goes in front of the working binding, so a hit shows that the list carries on past a failure.
  b->onClick.insert(b->onClick.begin(), broken);
  EXPECT_TRUE(ui->ClickAt(centre(b->gameObject())));
  EXPECT_EQ(world->hits, 1);
  EXPECT_EQ(errors.size(), 1u);
  // The sink writes to a local vector, so it has to be removed before the test returns.
  Log::RemoveSink(sink);
}

// Expects three points per triangle and adds up half the absolute cross product, so winding does
// not matter but overlaps count twice. The test i + 2 < size also copes with an empty list, where
// size − 2 would wrap round.
double triangleArea(const std::vector<FillPoint>& p) {
  double a = 0;
  for (size_t i = 0; i + 2 < p.size(); i += 3)
    a += std::abs((p[i + 1].x - p[i].x) * (p[i + 2].y - p[i].y) - (p[i + 2].x - p[i].x) * (p[i + 1].y - p[i].y)) / 2;
  return a;
}

TEST(ImageFill, FilledAreaAndSideFollowMethodAndOrigin) {
  struct Case {
    ImageType type;
    FillMethod method;
    int origin;
    float amount;
    double area;
    float minX, maxX, minY, maxY;  // bounds of the filled part
  };
  // In the unit square with y upwards. A horizontal fill of 0.25 from origin 1 covers x from 0.75
  // to 1. A radial fill of 0.125 from origin 0 starts at the bottom and turns clockwise into the
  // lower left, covering half of that quarter.
  const Case cases[] = {
      {ImageType::Simple, FillMethod::Horizontal, 0, 0.3f, 1.0, 0, 1, 0, 1},  // fill only when Filled
      {ImageType::Filled, FillMethod::Horizontal, 0, 0.25f, 0.25, 0, 0.25f, 0, 1},
      {ImageType::Filled, FillMethod::Horizontal, 1, 0.25f, 0.25, 0.75f, 1, 0, 1},
      {ImageType::Filled, FillMethod::Vertical, 0, 0.4f, 0.4, 0, 1, 0, 0.4f},
      {ImageType::Filled, FillMethod::Vertical, 1, 0.4f, 0.4, 0, 1, 0.6f, 1},
      {ImageType::Filled, FillMethod::Radial360, 2, 0.5f, 0.5, 0.5f, 1, 0, 1},  // clockwise from the top
      {ImageType::Filled, FillMethod::Radial360, 0, 0.125f, 0.125, 0, 0.5f, 0, 0.5f},
      {ImageType::Filled, FillMethod::Radial360, 1, 0.75f, 0.75, 0, 1, 0, 1},  // by angle: quarters are exact
      {ImageType::Filled, FillMethod::Horizontal, 0, 1.0f, 1.0, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.method)) + "/" + std::to_string(c.origin) + "/" +
                 std::to_string(c.amount));
    ui::Image im;
    im.imageType = c.type;
    im.fillMethod = c.method;
    im.fillOrigin = c.origin;
    im.fillAmount = c.amount;
    auto pts = FillTriangles(im);
    // Area and bounds are both needed: the right amount could lie on the wrong side, and a shape
    // within bounds could be too small.
    EXPECT_NEAR(triangleArea(pts), c.area, 1e-4);
    for (auto& p : pts) {
      EXPECT_GE(p.x, c.minX - 1e-4f);
      EXPECT_LE(p.x, c.maxX + 1e-4f);
      EXPECT_GE(p.y, c.minY - 1e-4f);
      EXPECT_LE(p.y, c.maxY + 1e-4f);
      EXPECT_FLOAT_EQ(p.u, p.x);  // the texture is cropped, not squeezed
      EXPECT_FLOAT_EQ(p.v, 1 - p.y);
    }
  }
  ui::Image empty;
  empty.imageType = ImageType::Filled;
  empty.fillAmount = 0;
  // A fill of zero gives no triangles at all, not ones without area.
  EXPECT_TRUE(FillTriangles(empty).empty());
}

TEST(TextFit, ShrinksToTheLargestSizeThatFits) {
  // A fake font: each of 10 characters is 0.5 × size wide, a line is 1.2 × size high.
  auto measure = [](int s) { return Vec2{10 * 0.5f * s, 1.2f * s}; };
  struct Case {
    int size;
    float w, h;
    int want;
  };
  // In the last case even size 1 measures 5 × 1.2 and overflows the 2 × 2 box, yet the answer
  // stays at 1 and never drops to 0.
  const Case cases[] = {
      {40, 1000, 100, 40},  // fits as asked
      {40, 100, 100, 20},   // too wide: 10 × 0.5 × 20 = 100
      {40, 1000, 30, 25},   // too high: 1.2 × 25 = 30
      {40, 2, 2, 1},        // nothing fits: the smallest size
  };
  for (const auto& c : cases) EXPECT_EQ(FitFontSize(c.size, c.w, c.h, measure), c.want) << c.w << "x" << c.h;
}

TEST(RichText, ParsesKnownTagsAndKeepsTheRest) {
  auto lines = ParseRichText("<b>60</b> : <color=#ff0000>red</color>\n<size=30>big</size> a<b <x>y</i>");
  // Asserted, since the checks below index into the result. The newline splits lines, and each
  // change of style starts a new run within a line.
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 3u);
  EXPECT_EQ(lines[0][0].text, "60");
  EXPECT_TRUE(lines[0][0].bold);
  EXPECT_EQ(lines[0][1].text, " : ");
  EXPECT_FALSE(lines[0][1].bold);
  EXPECT_TRUE(lines[0][2].hasColor);
  EXPECT_EQ(lines[0][2].color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(lines[1][0].size, 30);
  EXPECT_EQ(StripRichText("<b>60</b> : <color=#ff0000>red</color>"), "60 : red");
  // Unknown or malformed tags and unbalanced closings stay as text.
  EXPECT_EQ(StripRichText("a<b <x>y</i><color=nope>z"), "a<b <x>y</i><color=nope>z");
}

TEST_F(UiTest, ImmediateModeBoxesAreCollectedEachFrameAndDrawnInTheirLayer) {
  world->box = "60 :  Level 0";
  // Two frames, because after a single one a list that was never emptied would also hold one box.
  frames(2);
  ASSERT_EQ(GUI::Boxes().size(), 1u);  // one pass per frame, not accumulated
  EXPECT_EQ(GUI::Boxes()[0].text, "60 :  Level 0");
  FakeBackend b;
  ui->DrawBoxes(b);
  ASSERT_FALSE(b.draws.empty());
  // The box spans 420 × 64 interface units from the top left: 210 × 32 pixels at half scale.
  float maxX = 0, maxY = 0;
  // The box starts at the origin, so the largest coordinates are its size. Here y counts down from
  // the top edge; counted upwards the maximum would be near 960.
  for (auto& v : b.draws[0].v) {
    maxX = std::max(maxX, v.x);
    maxY = std::max(maxY, v.y);
  }
  EXPECT_NEAR(maxX, 210, 0.5);
  EXPECT_NEAR(maxY, 32, 0.5);
  world->box.clear();
  frames(1);
  EXPECT_TRUE(GUI::Boxes().empty());
}

TEST_F(UiTest, DrawnCanvasKeepsOrderTintAndFitsLongText) {
  // As large as the reference canvas and created first, so it must come out as the first draw.
  auto* bg = element("Bg", canvasObj, {1080, 1920}, {0, 0});
  bg->AddComponent<ui::Image>()->color = {0, 0, 1, 1};
  auto* b = button("Btn", canvasObj, {400, 100}, {0, 0}, world);
  b->interactable = false;
  auto* label = element("Label", b->gameObject(), {400, 100}, {0, 0});
  auto* text = label->AddComponent<Text>();
  text->text = "A label far too long to fit in its box at this size";
  text->fontSize = 80;
  text->alignment = TextAnchor::MiddleCenter;

  FakeBackend fb;
  ui->DrawCanvases(fb);
  // Background, button image and label text each give a draw; the checks below index them in that
  // order.
  ASSERT_GE(fb.draws.size(), 3u);
  EXPECT_EQ(fb.draws[0].v[0].color, (Color{0, 0, 1, 1}));  // parent drawn first
  EXPECT_EQ(fb.draws[1].v[0].color, b->disabledColor);     // dimmed when not interactable
  const auto& glyphs = fb.draws[2];
  // Text arrives as a textured quad, while the two images before it have no sprite.
  ASSERT_NE(glyphs.tex, 0u);
  // Button rect: 200 × 50 px centred at (270, 480); the text quad stays inside it.
  for (auto& v : glyphs.v) {
    EXPECT_GE(v.x, 170 - 0.5f);
    EXPECT_LE(v.x, 370 + 0.5f);
    EXPECT_GE(v.y, 455 - 0.5f);
    EXPECT_LE(v.y, 505 + 0.5f);
  }
  // The texture is cached while the text stays the same.
  size_t made = fb.textures.size();
  ui->DrawCanvases(fb);
  EXPECT_EQ(fb.textures.size(), made);
  text->text = "Short";
  ui->DrawCanvases(fb);
  // One more texture is alive: the new wording gets its own, and the old one is not destroyed in
  // the same draw.
  EXPECT_EQ(fb.textures.size(), made + 1);
}

// A picture drawn whole, upright and opaque over others hides what lies wholly under its
// opaque middle (the reward card over the complete panel): that is not drawn. What stands out
// past the middle, or lies under a translucent or turned card, is drawn.
TEST_F(UiTest, WhatLiesWhollyUnderAnOpaqueCardIsNotDrawn) {
  // A card sprite: opaque but for its corner texels.
  Sprite card;
  card.name = "card";
  card.pixelWidth = card.pixelHeight = 16;
  card.rgba.assign(16 * 16 * 4, 255);
  for (int y : {0, 15})
    for (int x : {0, 15}) card.rgba[(y * 16 + x) * 4 + 3] = 0;
  struct Case {
    const char* name;
    float alpha, turn;
    bool underDrawn;
  };
  const Case cases[] = {{"opaque card", 1, 0, false}, {"translucent card", 0.9f, 0, true}, {"turned card", 1, 10, true}};
  for (const Case& c : cases) {
    auto* under = element("Under", canvasObj, {200, 200}, {0, 0});
    under->AddComponent<ui::Image>()->color = {1, 0, 0, 1};
    // Reaches from 180 to 380 units right of centre while the card ends at 300, so 80 units of it
    // stay visible.
    auto* beside = element("Beside", canvasObj, {200, 200}, {280, 0});  // stands out past the card
    beside->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    auto* top = element("Card", canvasObj, {600, 600}, {0, 0});
    auto* im = top->AddComponent<ui::Image>();
    // A plain pointer to the local sprite, which therefore has to live through the DrawCanvases
    // call.
    im->sprite.sprite = &card;
    im->color = {1, 1, 1, c.alpha};
    top->transform.localRotation = c.turn;
    FakeBackend fb;
    ui->DrawCanvases(fb);
    // Finds an image by the colour of its first vertex, so the two lower images carry colours that
    // nothing else in the case uses.
    auto drawn = [&](Color col) {
      return std::any_of(fb.draws.begin(), fb.draws.end(), [&](auto& d) { return !d.v.empty() && d.v[0].color == col; });
    };
    EXPECT_EQ(drawn({1, 0, 0, 1}), c.underDrawn) << c.name;
    EXPECT_TRUE(drawn({0, 1, 0, 1})) << c.name;
    // The card is the one image with a sprite, so any textured draw must be its own.
    EXPECT_TRUE(std::any_of(fb.draws.begin(), fb.draws.end(), [](auto& d) { return d.tex != 0; })) << c.name;
    // The objects stay in the scene, so they are switched off to keep them out of the next case's
    // drawing.
    for (GameObject* o : {under, beside, top}) o->SetActive(false);
  }
}

TEST_F(UiTest, ToastsQueueTwoSecondsEachAndTraceWhenShown) {
  std::vector<std::pair<std::string, double>> shown;
  // Other kinds of trace may pass through as well, so the type is checked. The time is kept to
  // measure the gap between the two toasts.
  Trace::SetSink([&](const std::string& type, nlohmann::json f) {
    if (type == "toast") shown.push_back({f["text"].get<std::string>(), Time::unscaledTimeD});
  });
  Toast::Show("first");
  Toast::Show("second");
  // The first toast shows at once without waiting for a frame, which leaves one in the queue.
  EXPECT_EQ(Toast::Current(), "first");
  EXPECT_EQ(Toast::Pending(), 1u);
  Time::timeScale = 0;  // toasts run on real time
  // 119 frames at 1/60 s are about 1.98 s, just short of the two seconds; the next frame reaches
  // them.
  frames(119);
  EXPECT_EQ(Toast::Current(), "first");
  frames(1);
  EXPECT_EQ(Toast::Current(), "second");
  frames(120);
  EXPECT_EQ(Toast::Current(), "");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "first");
  EXPECT_EQ(shown[1].first, "second");
  EXPECT_NEAR(shown[1].second - shown[0].second, 2.0, 1e-6);

  // The queue has run dry by now, so drawing needs a new toast.
  Toast::Show("drawn");
  FakeBackend fb;
  ui->DrawOverlays(fb);
  EXPECT_GE(fb.draws.size(), 2u);  // box and text
}

}  // namespace

namespace {

class UiContentTest : public UiTest {
 protected:
  test::TempDir dir{"pf_ui_"};
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir / rel).parent_path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a loader opens it.
    std::ofstream(dir / rel) << text;
  }
};

TEST_F(UiContentTest, ContentBuildsAWorkingPanelByName) {
  // Types and fields are given by their registered names, UiProbe among them. The button finds its
  // graphic and its click target by object path, so renaming an object here means changing those
  // strings too.
  write("scenes/ui.json", R"({"objects": [
    {"name": "Probe", "components": [{"type": "UiProbe"}]},
    {"name": "Hud", "components": [{"type": "Canvas", "sortingOrder": 2}], "children": [
      {"name": "Bar", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 40]},
        {"type": "Image", "imageType": "Filled", "fillMethod": "Vertical", "fillOrigin": 1, "fillAmount": 0.5}]},
      {"name": "Next", "components": [
        {"type": "RectTransform", "sizeDelta": [300, 100], "anchoredPosition": [0, -300]},
        {"type": "Image", "color": "#ff8800"},
        {"type": "Button", "targetGraphic": "Hud/Next", "onClick": [{"target": "Probe", "op": "Hit"}]},
        {"type": "Text", "text": "Next", "alignment": "MiddleCenter", "bold": true},
        {"type": "TweenAnimation", "animationType": "Scale", "easeType": "OutBack", "loopType": "Yoyo",
         "id": "10", "autoplay": false}]}]}]})");
  ContentLibrary lib(dir);
  lib.LoadScene("scenes/ui.json", scene);
  auto* next = scene.Find("Hud/Next");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetComponent<Button>()->graphic(), next->GetComponent<ui::Image>());
  EXPECT_EQ(next->GetComponent<Text>()->alignment, TextAnchor::MiddleCenter);
  EXPECT_EQ(next->GetComponent<TweenAnimation>()->easeType, Ease::OutBack);
  EXPECT_EQ(scene.Find("Hud/Bar")->GetComponent<ui::Image>()->fillMethod, FillMethod::Vertical);
  EXPECT_TRUE(ui->ClickAt(next->GetComponent<RectTransform>()->screenRect().center()));
  // This is the probe made by the file, not the fixture's own, so the click must have followed the
  // path given in the JSON.
  EXPECT_EQ(scene.Find("Probe")->GetComponent<UiProbe>()->hits, 1);
}

TEST_F(UiContentTest, OutOfRangeValuesAreContentErrors) {
  // One broken rule each: a fill above 1, an unknown image type, a minimum anchor beyond the
  // maximum, a zero font size, a negative duration and an unknown curve.
  const char* bad[] = {
      R"({"type": "Image", "fillAmount": 1.5})",
      R"({"type": "Image", "imageType": "Sliced"})",
      R"({"type": "RectTransform", "anchorMin": [0.6, 0], "anchorMax": [0.4, 1]})",
      R"({"type": "Text", "fontSize": 0})",
      R"({"type": "TweenAnimation", "duration": -1})",
      R"({"type": "TweenAnimation", "easeType": "Wobbly"})",
  };
  for (const char* component : bad) {
    SCOPED_TRACE(component);
    write("scenes/bad.json", std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}");
    ContentLibrary lib(dir);
    // A separate scene, so that whatever a failed load may leave behind stays out of the fixture's
    // scene and of the next case.
    Scene other;
    EXPECT_THROW(lib.LoadScene("scenes/bad.json", other), ContentError);
  }
}

}  // namespace
