/*
 * Checks what ends up on the screen by drawing into offscreen SDL surfaces and comparing pixels
 * with expected colours. RenderTest sets up an engine, a scene and a camera with round numbers;
 * its helpers add renderers, draw the scene and read the pixel at a world point. RenderCommandTest
 * runs the render command on a temporary content folder or the shipped one and loads the PNG it
 * wrote. The SoftwareRenderer tests drive the backend with large, flat and scaled quads and
 * compare the result with computed values or with SDL's own drawing. Screen's size is global, so
 * tests that change it must put it back.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/tools.hpp"
#include "engine/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/render_viewport.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/draw.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;

namespace {

// Channels are ints and not bytes so that the differences in near can go below zero.
struct Rgba {
  int r, g, b, a;
};

// A sprite of one solid colour, built by hand so that no rasteriser is needed.
std::unique_ptr<Sprite> solidSprite(Color c, float w, float h, Vec2 pivot = {0.5f, 0.5f}) {
  auto s = std::make_unique<Sprite>();
  s->name = "solid";
  s->width = w;
  s->height = h;
  s->pivot = pivot;
  // Always 8 x 8 texels, whatever the size in world units: with a single colour throughout,
  // stretching cannot change what a test reads.
  s->pixelWidth = 8;
  s->pixelHeight = 8;
  s->rgba.resize(8 * 8 * 4);
  for (size_t i = 0; i < s->rgba.size(); i += 4) {
    // The cast cuts the fraction off, so a channel of 0.5 is stored as 127 and not 128.
    s->rgba[i] = static_cast<uint8_t>(c.r * 255);
    s->rgba[i + 1] = static_cast<uint8_t>(c.g * 255);
    s->rgba[i + 2] = static_cast<uint8_t>(c.b * 255);
    s->rgba[i + 3] = static_cast<uint8_t>(c.a * 255);
  }
  return s;
}

// Converts the surface first, so screenshots and loaded PNGs of any pixel format read alike. Rows
// are stepped by pitch, which may be larger than width * 4. The whole surface is converted for
// each pixel, so this suits a few samples and not a loop over a big picture.
Rgba pixelOf(SDL_Surface* s, int x, int y) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
  Rgba out{p[0], p[1], p[2], p[3]};
  SDL_FreeSurface(rgba);
  return out;
}

// Alpha is left out of the comparison. A test that cares about it has to check it separately.
bool near(Rgba a, Rgba b, int tol = 12) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Equal colours up to anti-aliasing and rounding.
bool same(Rgba a, Rgba b) { return near(a, b); }

// Lets the test library print a colour as numbers when a comparison fails.
std::ostream& operator<<(std::ostream& o, Rgba c) {
  return o << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

const Rgba kBackground{0, 0, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kYellow{255, 255, 0, 255};

// A 90 x 160 screen and a camera of orthographic size 8 at the origin: 10 pixels per world
// unit, the world point (0, 0) at pixel (45, 80).
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old size is saved before it is overwritten, since Screen is shared with every other test
    // in the process.
    savedW = Screen::width;
    savedH = Screen::height;
    Screen::width = 90;
    Screen::height = 160;
    Log::SetQuiet(true);
    auto* camObj = scene.CreateObject("Main Camera");
    camObj->transform.localPosition = {0, 0, -10};
    cam = camObj->AddComponent<Camera>();
    // The orthographic size is half the visible height: 16 units over 160 pixels give 10 pixels a
    // unit, and 90 pixels show 9 units across.
    cam->orthographicSize = 8;
    cam->backgroundColor = {0, 0, 1, 1};
  }
  void TearDown() override {
    Screen::width = savedW;
    Screen::height = savedH;
    Log::SetQuiet(false);
  }
  SpriteRenderer* sprite(const char* name, Vec3 pos, const Sprite& s, Color tint, int order = 0) {
    auto* o = scene.CreateObject(name);
    o->transform.localPosition = pos;
    auto* r = o->AddComponent<SpriteRenderer>();
    // The renderer is given a bare pointer, so the sprite passed in must live until the last
    // render of the test.
    r->sprite.sprite = &s;
    r->color = tint;
    r->sortingOrder = order;
    return r;
  }
  ShapeRenderer* shape(const char* name, Vec3 pos, std::string kind) {
    auto* o = scene.CreateObject(name);
    o->transform.localPosition = pos;
    auto* r = o->AddComponent<ShapeRenderer>();
    r->kind = std::move(kind);
    return r;
  }
  // Renders the scene offscreen and returns the pixels (freed by the fixture).
  SDL_Surface* render() {
    // Backend and textures are new on each call, so a second render in one test cannot show
    // anything left over from the first. The backend is gone when this returns, while the surface
    // stays usable until the fixture's list frees it.
    auto backend = SdlRenderBackend::CreateOffscreen(90, 160);
    TextureCache textures(*backend);
    RenderSystem::RenderScene(scene, *backend, textures);
    std::string err;
    SDL_Surface* s = backend->ReadPixels(err);
    EXPECT_NE(s, nullptr) << err;
    shots.emplace_back(s, SDL_FreeSurface);
    return s;
  }
  // The pixel at a world point.
  Rgba at(SDL_Surface* s, float wx, float wy) {
    // World y points up and pixel rows run down, hence the minus sign. The world point (2, -4) is
    // pixel (65, 120).
    return pixelOf(s, static_cast<int>(wx * 10 + 45), static_cast<int>(80 - wy * 10));
  }

  int savedW = 0, savedH = 0;
  Engine engine;
  // Refers into engine and so must be declared after it, because members are set up in the order
  // of their declaration.
  Scene& scene = engine.scene();
  Camera* cam = nullptr;
  // Plain white takes on whatever tint a test gives it, so one 2 x 2 sprite serves for every
  // colour.
  std::unique_ptr<Sprite> white = solidSprite({1, 1, 1, 1}, 2, 2);
  std::vector<std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>> shots;
};

TEST_F(RenderTest, ScreenAndWorldPointsConvertBothWays) {
  cam->orthographicSize = 19.2f;
  cam->transform().localPosition = {0, -38.4f, -10};
  struct Case {
    int w, h;
  };
  for (Case c : {Case{540, 960}, Case{1080, 1920}, Case{800, 600}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::width = c.w;
    Screen::height = c.h;
    // The height is fixed and the width follows the screen's shape: 540 x 960 gives 19.2 * 540 /
    // 960 = 10.8 units to either side.
    float halfW = 19.2f * static_cast<float>(c.w) / static_cast<float>(c.h);
    Vec3 bl = cam->ScreenToWorldPoint({0, 0, 10});
    EXPECT_NEAR(bl.x, -halfW, 1e-4);
    EXPECT_NEAR(bl.y, -38.4f - 19.2f, 1e-4);
    // The third screen coordinate is a distance from the camera, so 10 in front of a camera at z =
    // -10 is world z = 0.
    EXPECT_NEAR(bl.z, 0, 1e-5);
    Vec3 tr = cam->ScreenToWorldPoint({float(c.w), float(c.h), 0});
    EXPECT_NEAR(tr.x, halfW, 1e-4);
    EXPECT_NEAR(tr.y, -38.4f + 19.2f, 1e-4);
    Vec3 mid = cam->ScreenToWorldPoint({c.w / 2.0f, c.h / 2.0f, 0});
    EXPECT_NEAR(mid.x, 0, 1e-4);
    EXPECT_NEAR(mid.y, -38.4f, 1e-4);
    for (Vec3 p : {Vec3{3.5f, -30, 0}, Vec3{-7, -50.25f, 2}}) {
      // The round trip must also bring back z, which the second point, at z = 2, tests away from
      // the zero plane.
      Vec3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p));
      EXPECT_NEAR(back.x, p.x, 1e-3);
      EXPECT_NEAR(back.y, p.y, 1e-3);
      EXPECT_NEAR(back.z, p.z, 1e-4);
    }
  }
}

TEST_F(RenderTest, LetterboxedViewportMapsWindowPointsToTheScreen) {
  // Drawable sizes are in pixels and winW is in window points; the two differ on high-density
  // displays. The expected width is 9/16 of the height, cut to a whole number: 600 gives 337.5, so
  // 337, and the bar on the left is (700 - 337) / 2 = 181.
  struct Case {
    const char* what;
    int drawW, drawH, winW;
    PixelRect expect;
  };
  const Case cases[] = {
      {"exact 9:16", 540, 960, 540, {0, 0, 540, 960}},
      {"wide window, bars left and right", 700, 600, 700, {181, 0, 337, 600}},
      {"tall window, bars top and bottom", 540, 1200, 540, {0, 120, 540, 960}},
      {"high density: twice the pixels of the points", 1400, 1200, 700, {362, 0, 675, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PixelRect v = FitPortraitViewport(c.drawW, c.drawH, c.winW);
    EXPECT_EQ(v.x, c.expect.x);
    EXPECT_EQ(v.y, c.expect.y);
    EXPECT_EQ(v.w, c.expect.w);
    EXPECT_EQ(v.h, c.expect.h);
    // The fit also stores its result in Screen, which is what the conversion of window points
    // further down works from.
    EXPECT_EQ(Screen::width, v.w);
    EXPECT_EQ(Screen::height, v.h);
    // The viewport's top-left corner in window points is the screen's top left, and its
    // bottom-right corner the screen's bottom right.
    float k = static_cast<float>(c.winW) / static_cast<float>(c.drawW);
    // With 1400 pixels over 700 points, k is 0.5, so the viewport's left edge at pixel 362 is
    // point 181. Screen y counts from the bottom, so the top edge comes out as the viewport's
    // height and the bottom edge as 0.
    Vec2 tl = Screen::FromWindow(v.x * k, v.y * k);
    EXPECT_NEAR(tl.x, 0, 1.5);
    EXPECT_NEAR(tl.y, v.h, 1.5);
    Vec2 br = Screen::FromWindow((v.x + v.w) * k, (v.y + v.h) * k);
    EXPECT_NEAR(br.x, v.w, 1.5);
    EXPECT_NEAR(br.y, 0, 1.5);
  }
  // The fit sets these as well, and TearDown restores just the width and height, so they go back
  // to their plain values here.
  Screen::viewportX = Screen::viewportY = 0;
  Screen::windowScale = 1;
}

TEST_F(RenderTest, MainCameraIsTheFirstActiveEnabledOne) {
  auto* second = scene.CreateObject("Second")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // A camera can drop out in two ways, by its own switch or with its object. Once both have
  // dropped out the answer is null, so callers have to expect that.
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, SpriteBoundsFollowScaleRotationPivotAndFlip) {
  // A 2 x 1 sprite pivoted at its bottom-left corner.
  auto s = solidSprite({1, 1, 1, 1}, 2, 1, {0, 0});
  auto* r = sprite("s", {10, 5, 0}, *s, {1, 1, 1, 1});
  // The pivot stays at (10, 5) in every case. A quarter turn takes the far corner (2, 1) to (-1,
  // 2), so the box becomes x 9 to 10 and y 5 to 7. A flip mirrors x from 10..12 to 8..10. A size
  // of zero means the sprite's own, and (4, 4) replaces it.
  struct Case {
    const char* what;
    Vec3 scale;
    float rot;
    bool flipX;
    Vec2 size;
    Vec2 min, max;
  };
  const Case cases[] = {
      {"plain", {1, 1, 1}, 0, false, {0, 0}, {10, 5}, {12, 6}},
      {"scaled", {3, 2, 1}, 0, false, {0, 0}, {10, 5}, {16, 7}},
      {"rotated a quarter turn", {1, 1, 1}, 90, false, {0, 0}, {9, 5}, {10, 7}},
      {"flipped about the pivot", {1, 1, 1}, 0, true, {0, 0}, {8, 5}, {10, 6}},
      {"own size", {1, 1, 1}, 0, false, {4, 4}, {10, 5}, {14, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r->transform().localScale = c.scale;
    r->transform().localRotation = c.rot;
    r->flipX = c.flipX;
    r->size = c.size;
    Bounds b = r->bounds();
    EXPECT_NEAR(b.min().x, c.min.x, 1e-4);
    EXPECT_NEAR(b.min().y, c.min.y, 1e-4);
    EXPECT_NEAR(b.max().x, c.max.x, 1e-4);
    EXPECT_NEAR(b.max().y, c.max.y, 1e-4);
  }
  r->sprite = {};
  // With no sprite the bounds have no size, and asking for them must still work.
  EXPECT_EQ(r->bounds().size, (Vec3{0, 0, 0}));
}

TEST_F(RenderTest, DrawsShapesAndSpritesWhereTheWorldPutsThem) {
  auto* circle = shape("circle", {-2, 4, 0}, "circle");
  circle->radius = 1.5f;
  circle->color = {1, 0, 0, 1};
  auto* tinted = sprite("tinted", {2, -4, 0}, *white, {0, 1, 0, 1});
  tinted->transform().localScale = {2, 1, 1};  // 4 x 2 units
  SDL_Surface* s = render();
  // The circle reaches 1.5 units from its centre, so 1.2 is inside and 1.8 outside. The tinted
  // sprite covers x from 0 to 4 and y from -5 to -3, which puts 3.8 inside, and 4.3 and -5.4 just
  // outside.
  EXPECT_PRED2(same, at(s, -2, 4), kRed);
  EXPECT_PRED2(same, at(s, -2 + 1.2f, 4), kRed);
  EXPECT_PRED2(same, at(s, -2 + 1.8f, 4), kBackground);
  EXPECT_PRED2(same, at(s, 2, -4), kGreen);
  EXPECT_PRED2(same, at(s, 3.8f, -4), kGreen);
  EXPECT_PRED2(same, at(s, 4.3f, -4), kBackground);
  EXPECT_PRED2(same, at(s, 2, -5.4f), kBackground);
  EXPECT_PRED2(same, at(s, 0, 0), kBackground);
}

TEST_F(RenderTest, SortingOrderDecidesOverlapThenCreationOrder) {
  // The sprite meant to be in front is created first, so if creation order won over sortingOrder,
  // the red one would cover it and the test would fail.
  sprite("front", {0, 0, 0}, *white, {0, 1, 0, 1}, 5);
  sprite("back", {1, 0, 0}, *white, {1, 0, 0, 1}, -1);
  // Equal order: the later one is drawn on top.
  sprite("first", {0, 5, 0}, *white, {1, 0, 0, 1}, 2);
  sprite("second", {0.5f, 5, 0}, *white, {1, 1, 0, 1}, 2);
  SDL_Surface* s = render();
  // The first pair overlaps for x from 0 to 1, and x = 1.5 belongs to the back one alone. The
  // second pair overlaps from -0.5 to 1, and x = -0.6 belongs to the first one alone.
  EXPECT_PRED2(same, at(s, 0.5f, 0), kGreen);
  EXPECT_PRED2(same, at(s, 1.5f, 0), kRed);
  EXPECT_PRED2(same, at(s, 0.6f, 5), kYellow);
  EXPECT_PRED2(same, at(s, -0.6f, 5), kRed);
}

// Three ways to be invisible: the component switched off, its object inactive, and a tint with
// alpha 0. None of them may leave a mark on the background.
TEST_F(RenderTest, DisabledOrInactiveRenderersDrawNothing) {
  auto* off = sprite("off", {0, 0, 0}, *white, {1, 0, 0, 1});
  off->setEnabled(false);
  auto* hidden = shape("hidden", {0, 4, 0}, "circle");
  hidden->color = {1, 0, 0, 1};
  hidden->gameObject()->SetActive(false);
  auto* clear = sprite("transparent", {0, -4, 0}, *white, {1, 0, 0, 0});
  (void)clear;
  SDL_Surface* s = render();
  EXPECT_PRED2(same, at(s, 0, 0), kBackground);
  EXPECT_PRED2(same, at(s, 0, 4), kBackground);
  EXPECT_PRED2(same, at(s, 0, -4), kBackground);
}

TEST_F(RenderTest, MaskInteractionLimitsWhereASpriteShows) {
  // A mask covering x in [-1, 1], y in [-1, 1]; two wide sprites crossing it.
  auto maskSprite = solidSprite({1, 1, 1, 1}, 2, 2);
  auto wide = solidSprite({1, 1, 1, 1}, 6, 1);
  scene.CreateObject("mask")->AddComponent<SpriteMask>()->sprite.sprite = maskSprite.get();
  auto* inside = sprite("inside", {0, 0.5f, 0}, *wide, {1, 0, 0, 1});
  inside->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  auto* outside = sprite("outside", {0, -0.5f, 0}, *wide, {0, 1, 0, 1});
  outside->maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
  // The bars are 6 wide and lie one above the other, the inside one at y from 0 to 1 and the
  // outside one from -1 to 0. Both cross the mask, so each half shows one rule: red in the middle
  // only, green at the ends only.
  SDL_Surface* s = render();
  EXPECT_PRED2(same, at(s, 0, 0.5f), kRed);
  EXPECT_PRED2(same, at(s, 2, 0.5f), kBackground);
  EXPECT_PRED2(same, at(s, -2, 0.5f), kBackground);
  EXPECT_PRED2(same, at(s, 0, -0.5f), kBackground);
  EXPECT_PRED2(same, at(s, 2, -0.5f), kGreen);
  EXPECT_PRED2(same, at(s, -2.5f, -0.5f), kGreen);

  // Without an active mask nothing is inside one.
  scene.Find("mask")->SetActive(false);
  s = render();
  // With the mask gone, the bar that shows inside one vanishes altogether, while the other appears
  // in full, its middle included.
  EXPECT_PRED2(same, at(s, 0, 0.5f), kBackground);
  EXPECT_PRED2(same, at(s, 0, -0.5f), kGreen);
}

TEST_F(RenderTest, LayersDrawOverTheWorld) {
  sprite("top sprite", {0, 0, 0}, *white, {1, 0, 0, 1}, 1000);
  // A layer draws in output pixels with rows running down, not in world units. Its square spans 40
  // to 50 by 75 to 85, so the world point (0.8, 0.8), pixel (53, 72), is beside it and shows the
  // sprite below.
  int id = RenderLayers::Add(100, [](RenderBackend& b) {
    Vec2 c[4] = {{40, 75}, {50, 75}, {50, 85}, {40, 85}};  // around the world origin
    b.DrawQuad(c, 0, {0, 1, 0, 1});
  });
  SDL_Surface* s = render();
  // Layers are registered through a static call and not in the scene, so this one would go on
  // drawing in later tests if it stayed.
  RenderLayers::Remove(id);
  EXPECT_PRED2(same, at(s, 0, 0), kGreen);
  EXPECT_PRED2(same, at(s, 0.8f, 0.8f), kRed);
}

// A content folder with one board: a red circle of radius 3 at its centre.
class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    // The folders have to exist first, because write just opens a file and does not create any.
    std::filesystem::create_directories(dir / "content" / "levels");
    write("levels/level01.json",
          R"({"name": "Board", "components": [{"type": "ShapeRenderer", "kind": "circle", "radius": 3, "color": "#ff0000"}]})");
    // Valid JSON with a kind of shape that does not exist. It fails when the content is loaded,
    // and one case further down uses it as a template.
    write("levels/broken.json", R"({"name": "Board", "components": [{"type": "ShapeRenderer", "kind": "blob"}]})");
  }
  void TearDown() override { Log::SetQuiet(false); }
  void write(const std::string& rel, const std::string& text) {
    std::ofstream(dir / "content" / rel) << text;
  }
  std::string content() const { return (dir / "content").string(); }
  std::string out(const char* name) const { return (dir / name).string(); }
  test::TempDir dir{"pf_render_cmd_"};
};

TEST_F(RenderCommandTest, DrawsTheBoardAtFullSize) {
  int savedW = Screen::width;
  ASSERT_EQ(app::RunRenderCommand(content(), 1, "", out("board.png")), 0);
  // The command draws at 1080 x 1920 and must leave the global screen size as it found it.
  EXPECT_EQ(Screen::width, savedW);
  SDL_Surface* img = IMG_Load(out("board.png").c_str());
  ASSERT_NE(img, nullptr) << IMG_GetError();
  EXPECT_EQ(img->w, 1080);
  EXPECT_EQ(img->h, 1920);
  // 1920 pixels show 38.4 units: the circle spans 150 pixels either side of the centre.
  EXPECT_PRED2(same, pixelOf(img, 540, 960), kRed);
  EXPECT_PRED2(same, pixelOf(img, 540 + 140, 960), kRed);
  EXPECT_FALSE(same(pixelOf(img, 540 + 160, 960), kRed));
  SDL_FreeSurface(img);
}

TEST_F(RenderCommandTest, ShippedBoardsDrawWithoutAnError) {
  std::vector<std::string> errors;
  // Drawing can log an error and still return 0, so the exit code alone would not do. The sink
  // holds a reference to errors and is removed before that goes out of scope.
  int sink = Log::AddSink([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) errors.push_back(text);
  });
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(app::RunRenderCommand(std::string(PINFLOW_SOURCE_DIR) + "/content", level, "", out("shipped.png")), 0);
  }
  Log::RemoveSink(sink);
  // The text after << is evaluated only if the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A board is drawn as it is played: on its ten's backdrop (not the plain one), with that ten's walls.
TEST_F(RenderCommandTest, ShippedBoardsWearTheThemeOfTheirTen) {
  struct Case { int level; Rgba sky; };  // the top of the ten's day sky
  for (Case c : {Case{1, {124, 207, 255, 255}}, Case{21, {159, 216, 255, 255}}, Case{35, {255, 179, 107, 255}}}) {
    SCOPED_TRACE(c.level);
    ASSERT_EQ(app::RunRenderCommand(std::string(PINFLOW_SOURCE_DIR) + "/content", c.level, "", out("themed.png")), 0);
    SDL_Surface* img = IMG_Load(out("themed.png").c_str());
    ASSERT_NE(img, nullptr) << IMG_GetError();
    // Passes a tolerance of 4 in place of the usual 12, so the match with the ten's own sky is a
    // close one.
    EXPECT_PRED3(near, pixelOf(img, 60, 20), c.sky, 4);
    SDL_FreeSurface(img);
  }
}

TEST_F(RenderCommandTest, FailsWithAMessageOnBadInput) {
  struct Case {
    const char* what;
    std::string contentDir;
    int level;
    std::string templatePath, outFile;
  };
  // Template paths are relative to the content folder. The last case treats level01.json as a
  // folder, so its output cannot be created even by a user with full rights.
  const Case cases[] = {
      {"missing content folder", "/nonexistent/content", 1, "", out("a.png")},
      {"level out of range", content(), 0, "", out("b.png")},
      {"no such level", content(), 7, "", out("c.png")},
      {"bad template", content(), 1, "levels/broken.json", out("d.png")},
      {"no output file", content(), 1, "", ""},
      {"output under a file", content(), 1, "", (dir / "content" / "levels" / "level01.json" / "x.png").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(app::RunRenderCommand(c.contentDir, c.level, c.templatePath, c.outFile), 1);
    // A failed run must not leave a picture behind that could pass for a good one. The case
    // without an output name has nothing to look for.
    if (!c.outFile.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.outFile));
    }
  }
}

TEST(Triangulate, CoversConcavePolygonsOfEitherWinding) {
  // Adds up the triangles' areas, each taken as positive so that winding does not matter. Gaps
  // make the sum too small and overlaps make it too large, so comparing it with the known area
  // tests both.
  auto area = [](const std::vector<Vec2>& p, const std::vector<int>& tri) {
    double a = 0;
    for (size_t i = 0; i + 2 < tri.size(); i += 3) {
      Vec2 u = p[tri[i + 1]] - p[tri[i]], v = p[tri[i + 2]] - p[tri[i]];
      a += std::fabs(u.x * v.y - u.y * v.x) / 2;
    }
    return a;
  };
  // The L is 4 * 1 + 1 * 2 = 6 and the comb 5 * 1 + 3 teeth of 2 = 11. The last case has a corner
  // in the middle of a straight side, which has no area of its own to cut off.
  struct Case {
    const char* what;
    std::vector<Vec2> points;
    double area;
  };
  std::vector<Case> cases = {
      {"L shape", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}}, 6},
      {"L shape clockwise", {{0, 3}, {1, 3}, {1, 1}, {4, 1}, {4, 0}, {0, 0}}, 6},
      {"comb", {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 11},
      {"square with a straight run", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto tri = TriangulatePolygon(c.points);
    EXPECT_EQ(tri.size() % 3, 0u);
    EXPECT_NEAR(area(c.points, tri), c.area, 1e-4);
  }
  EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty());  // all on a line
  // Fewer than three points give an empty list too, so callers can pass any list without checking
  // its length first.
  EXPECT_TRUE(TriangulatePolygon({{0, 0}, {1, 1}}).empty());
  // A bow tie crosses itself: the result is incomplete, but it ends.
  auto bow = TriangulatePolygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  // For a self-crossing outline just the form is promised: whole triples of indices, and a loop
  // that ends.
  EXPECT_EQ(bow.size() % 3, 0u);
}

TEST_F(RenderTest, ConcavePolygonLeavesItsNotchEmpty) {
  // An L: the notch at the top right stays background.
  auto* l = shape("L", {-2, -2, 0}, "polygon");
  // The points are relative to the object at (-2, -2). In the world the upright leg spans x -2 to
  // -1 and the flat one y -2 to -1, so (1, 1) lies in the notch, which a fill of the convex hull
  // would cover in part.
  l->points = {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}};
  l->color = {1, 0, 0, 1};
  SDL_Surface* s = render();
  EXPECT_PRED2(same, at(s, -1.5f, 1.5f), kRed);
  EXPECT_PRED2(same, at(s, 1.5f, -1.5f), kRed);
  EXPECT_PRED2(same, at(s, 1, 1), kBackground);
}

TEST_F(RenderTest, TubeIsLighterInTheMiddleThanAtItsWalls) {
  auto* tube = shape("pipe", {0, 0, 0}, "tube");
  // The points run along the tube's middle line, so with a width of 2 the walls are one unit to
  // either side of it. The sample at y = 0.9 is therefore close to a wall.
  tube->points = {{-3, 0}, {0, 0}, {0, 5}};  // a bend with a mitred joint
  tube->width = 2;
  tube->color = {0.8f, 0.2f, 0.2f, 1};
  tube->color2 = {0.2f, 0.05f, 0.05f, 1};
  SDL_Surface* s = render();
  Rgba centre = at(s, -1.5f, 0), wall = at(s, -1.5f, 0.9f);
  // Red goes from about 204 on the middle line to about 51 at the wall. Asking for a difference of
  // 40 leaves the exact shading free.
  EXPECT_GT(centre.r, wall.r + 40) << centre << " vs " << wall;
  EXPECT_FALSE(near(at(s, 0, 3), kBackground));      // the vertical leg
  // The legs themselves end at x = 0 and y = 0, so the point (0.8, -0.8) is covered only if the
  // joint fills the outer corner.
  EXPECT_FALSE(near(at(s, 0.8f, -0.8f), kBackground));  // the outer corner of the joint
  // Above the flat leg, which ends at y = 1, and left of the upright one, which starts at x = -1:
  // the inside of the bend has to stay empty.
  EXPECT_PRED2(same, at(s, -1.5f, 2), kBackground);
}

// The made look of a wall: lit bevel on top, shaded at the bottom, corners rounded off, and a
// soft shadow below and to the right on what lies behind (never above or to the left).
TEST_F(RenderTest, MadeWallIsBevelledRoundedAndCastsAShadow) {
  auto* bar = shape("bar", {0, 0, 0}, "polygon");
  bar->points = {{-3, -1}, {3, -1}, {3, 1}, {-3, 1}};
  // Both colours are the same, so brightness differences on the face come from the bevel and not
  // from a blend between the two.
  bar->color = bar->color2 = {0.5f, 0.3f, 0.2f, 1};
  bar->material = "wood";
  bar->bevel = 0.3f;
  bar->cornerRadius = 0.6f;
  bar->highlightColor = {1, 1, 1, 0.8f};
  bar->shadeColor = {0, 0, 0, 0.5f};
  bar->shadowOffset = {0.5f, -0.5f};
  bar->shadowBlur = 0.1f;
  bar->shadowColor = {0, 0, 0, 0.5f};
  // Light grey in place of the fixture's blue: the shadow is black at half strength and is read
  // from the red channel, which is 0 in that blue.
  cam->backgroundColor = {0.8f, 0.8f, 0.8f, 1};
  SDL_Surface* s = render();
  const Rgba behind = at(s, -4.0f, 3.0f);
  // The bar spans y from -1 to 1 with a bevel of 0.3, so the bevel starts at 0.7. The samples at
  // 0.92 and -0.92 lie in it and the one at 0.35 does not.
  Rgba face = at(s, -1, 0.35f), top = at(s, 0, 0.92f), bottom = at(s, 0, -0.92f);
  EXPECT_GT(top.r, face.r + 30) << top << " vs " << face;
  EXPECT_LT(bottom.r + 30, face.r) << bottom << " vs " << face;
  // The rounded corner turns about (2.4, 0.4) with radius 0.6. The point (2.93, 0.93) is 0.75 from
  // there and so outside, while at the same x but halfway up the bar is still solid.
  EXPECT_PRED2(same, at(s, 2.93f, 0.93f), behind) << "the corner is rounded off";
  EXPECT_FALSE(near(at(s, 2.93f, 0), behind));
  // The shadow is the bar moved by (0.5, -0.5), so it reaches down to y = -1.5, and y = -1.3 sees
  // it below the bar. At the top it ends at 0.5, hidden behind the bar, which leaves y = 1.3
  // clear.
  Rgba shadow = at(s, 2.0f, -1.3f);
  EXPECT_LT(shadow.r + 30, behind.r) << shadow;
  EXPECT_PRED2(same, at(s, -2.0f, 1.3f), behind) << "no shadow above";
}

TEST_F(RenderTest, WithoutBackendNothingIsDrawnAndVideoStaysOff) {
  // The engine takes ownership and hands back a plain pointer for the checks. No backend is
  // attached, which is how the game runs without a window.
  auto* rs = engine.AddSystem(std::make_unique<RenderSystem>());
  auto raw = std::make_unique<Sprite>();
  raw->width = raw->height = 1;
  raw->recipe = json::object();  // not yet rasterised
  sprite("s", {0, 0, 0}, *raw, {1, 1, 1, 1});
  engine.Frame(1.0 / 60);
  EXPECT_EQ(rs->backend(), nullptr);
  // Rasterising is left until something is really drawn, so a headless frame must not do that work
  // for a sprite that is in the scene.
  EXPECT_TRUE(raw->rgba.empty());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(RenderTest, HeadlessCaptureWritesThePictureAtTheSizeFactor) {
  engine.AddSystem(std::make_unique<RenderSystem>());
  sprite("s", {0, 0, 0}, *white, {1, 0, 0, 1});
  test::TempDir dir("pf_render_test_");
  std::string path = (dir / "sub" / "shot.png").string();  // the folders do not exist yet
  // This call asks for the picture; by the end of the next Frame the file is there. The factor 2
  // turns the 90 x 160 screen into 180 x 320, which moves the world origin to pixel (90, 160).
  ScreenCapture::CaptureScreenshot(path, 2);
  engine.Frame(1.0 / 60);
  SDL_Surface* img = IMG_Load(path.c_str());
  ASSERT_NE(img, nullptr) << IMG_GetError();
  EXPECT_EQ(img->w, 180);
  EXPECT_EQ(img->h, 320);
  EXPECT_PRED2(same, pixelOf(img, 90, 160), kRed);
  EXPECT_PRED2(same, pixelOf(img, 10, 10), kBackground);
  SDL_FreeSurface(img);

  // A path that cannot be written: an error in the log, the game goes on.
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel l, const std::string& t) {
    if (l == LogLevel::Error) errors.push_back(t);
  });
  // The file written above stands where a folder would be needed, so creating the path has to
  // fail.
  std::string blocked = (dir / "sub" / "shot.png" / "inner.png").string();  // under a file
  ScreenCapture::CaptureScreenshot(blocked);
  engine.Frame(1.0 / 60);
  Log::RemoveSink(sink);
  // Exactly one error, naming the path, and Frame has returned normally: a failed screenshot must
  // not end the game.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(blocked), std::string::npos) << errors[0];
}

// A texture whose red follows u and green follows v, so a pixel tells which texel it shows.
std::vector<uint8_t> uvRamp(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      // Takes the value at the texel's centre. Over 512 texels the steps are about half a colour
      // level, so the tolerance of 6 used below amounts to roughly 12 texels of shift.
      p[0] = static_cast<uint8_t>((x + 0.5f) / static_cast<float>(w) * 255);
      p[1] = static_cast<uint8_t>((y + 0.5f) / static_cast<float>(h) * 255);
      p[2] = 0;
      p[3] = 255;
    }
  return px;
}

// SDL's software renderer (headless screenshots, `pinflow render`) works a textured triangle
// out in 32-bit fixed point, and a big one came out shifted against its neighbour. Whatever form
// a big quad arrives in, every pixel on rows across it, seam included, must show its own texel,
// blended once.
TEST(SoftwareRenderer, BigTexturedQuadsShowEachTexelWhereItBelongs) {
  constexpr int kSize = 1600, kTex = 512;
  enum class Via { Quad, MirroredQuad, UiImage };
  struct Case {
    const char* name;
    Via via;
    Vec2 topLeft, right, down;  // output pixels: the top-left corner, the top edge, the left edge
    float alpha;
    int draws = 1;  // a backdrop is drawn in every frame: the later draws reuse its scaling
  };
  const Case cases[] = {
      {"quad from its top-left corner", Via::Quad, {100, 150}, {1400, 0}, {0, 1300}, 1},
      {"quad drawn again", Via::Quad, {100, 150}, {1400, 0}, {0, 1300}, 1, 3},
      {"UI image", Via::UiImage, {100, 150}, {1400, 0}, {0, 1300}, 1},
      {"translucent UI image", Via::UiImage, {100, 150}, {1400, 0}, {0, 1300}, 0.5f},
      {"mirrored quad", Via::MirroredQuad, {100, 150}, {1400, 0}, {0, 1300}, 1},
      {"turned quad", Via::Quad, {200, 100}, {1200, 150}, {-150, 1200}, 1},
  };
  int savedW = Screen::width, savedH = Screen::height;
  // On a square screen of the target's own size the UI is not scaled, so the same numbers describe
  // the quad for all three ways of drawing it.
  Screen::width = Screen::height = kSize;  // UI units are output pixels
  Sprite ramp;
  ramp.pixelWidth = ramp.pixelHeight = kTex;
  ramp.rgba = uvRamp(kTex, kTex);
  for (const Case& c : cases) {
    // Each case starts with its own backend and cache, so a scaled copy kept by one case cannot
    // help or spoil the next.
    auto b = SdlRenderBackend::CreateOffscreen(kSize, kSize);
    ui::DrawCache cache;
    b->ClearTarget({0, 0, 0, 1});
    Color tint{1, 1, 1, c.alpha};
    if (c.via == Via::UiImage) {
      ui::Image im;
      im.sprite.sprite = &ramp;
      im.color = tint;
      float w = c.right.x, h = c.down.y;
      // UI rectangles are placed by their bottom-left corner with y pointing up, so the top edge
      // at 150 becomes 1600 - 150 - 1300 = 150 from the bottom.
      ui::DrawImage(*b, cache, im, {{c.topLeft.x, kSize - c.topLeft.y - h, w, h}, {}}, {1, 1, 1, 1});
    } else {
      TextureId tex = b->CreateTexture(kTex, kTex, ramp.rgba.data());
      // The corners go round the quad from the top left: top right, bottom right, bottom left.
      // This order ties each corner to its corner of the texture.
      Vec2 q[4] = {c.topLeft, c.topLeft + c.right, c.topLeft + c.right + c.down, c.topLeft + c.down};
      for (int i = 0; i < c.draws; ++i) {
        // The last four numbers are the texture range, from u = 1 to u = 0 across, which mirrors
        // the picture left to right.
        if (c.via == Via::MirroredQuad) b->DrawQuad(q, tex, tint, 1, 0, 0, 1);
        else b->DrawQuad(q, tex, tint);
      }
    }
    std::string err;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(b->ReadPixels(err), SDL_FreeSurface);
    ASSERT_NE(s, nullptr) << err;
    // The area spanned by the two edges, used to turn a pixel back into u and v. It is 1400 * 1300
    // for the upright quads and 1200 * 1200 + 150 * 150 = 1462500 for the turned one.
    float det = c.right.x * c.down.y - c.down.x * c.right.y;
    int wrong = 0;
    std::string first;
    for (float along : {0.2f, 0.5f, 0.8f}) {
      // Takes rows at 20, 50 and 80 percent of the way down. Half of the top edge's slope is added
      // so that in the turned quad the row passes through at mid-width.
      int y = static_cast<int>(c.topLeft.y + c.right.y / 2 + c.down.y * along);
      for (int x = 0; x < kSize; ++x) {
        float px = static_cast<float>(x) + 0.5f - c.topLeft.x, py = static_cast<float>(y) + 0.5f - c.topLeft.y;
        // Solves pixel = topLeft + u * right + v * down for u and v by Cramer's rule. For an
        // upright quad it comes down to px / 1400 and py / 1300.
        float u = (px * c.down.y - py * c.down.x) / det, v = (c.right.x * py - c.right.y * px) / det;
        if (std::min({u, v, 1 - u, 1 - v}) < 0.01f) continue;  // off the quad, or on its rim
        if (c.via == Via::MirroredQuad) u = 1 - u;
        // The target was cleared to black, so blending once gives the colour times alpha. A seam
        // pixel drawn twice at alpha 0.5 would come out at 0.75 of the colour and stand out.
        Rgba want{static_cast<int>(u * 255 * c.alpha), static_cast<int>(v * 255 * c.alpha), 0, 255};
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;  // RGBA32
        Rgba got{p[0], p[1], p[2], p[3]};
        // Counts every wrong pixel but remembers only the first one, so a broken case gives one
        // readable message and not thousands.
        if (!near(got, want, 6) && wrong++ == 0)
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
    EXPECT_EQ(wrong, 0) << c.name << ": first wrong pixel at " << first;
  }
  Screen::width = savedW;
  Screen::height = savedH;
}

// Upright quads of one colour are filled as rectangles: an opaque one replaces what is below, a
// translucent one blends once, and nothing outside the quad changes.
TEST(SoftwareRenderer, FlatQuadsFillTheirRectangleExactly) {
  struct Case {
    const char* name;
    Color color;
    Rgba inside;
  };
  // Half red over a blue of 0.5 gives 128 red and half of 128, or 64, blue. Blending twice, as
  // overlapping triangles might, would give about 191 red.
  const Case cases[] = {
      {"opaque", {1, 0, 0, 1}, {255, 0, 0, 255}},
      {"translucent", {1, 0, 0, 0.5f}, {128, 0, 64, 255}},
  };
  for (const Case& c : cases) {
    auto b = SdlRenderBackend::CreateOffscreen(64, 64);
    b->ClearTarget({0, 0, 0.5f, 1});
    Vec2 q[4] = {{10, 20}, {50, 20}, {50, 40}, {10, 40}};
    b->DrawQuad(q, 0, c.color);
    std::string err;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(b->ReadPixels(err), SDL_FreeSurface);
    ASSERT_NE(s, nullptr) << err;
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // The far edges are exclusive: a quad from 10 to 50 fills pixels 10 to 49, which is 40
        // wide and not 41.
        bool in = x >= 10 && x < 50 && y >= 20 && y < 40;
        Rgba want = in ? c.inside : Rgba{0, 0, 128, 255};
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        wrong += !near(Rgba{p[0], p[1], p[2], p[3]}, want, 2);
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// A picture drawn upright at another size frame after frame is blitted from a copy scaled
// once: every frame shows what SDL's own scaled blit shows (the first, before any copy), on
// both target formats, for a translucent picture and an opaque one, also inside a viewport.
TEST(SoftwareRenderer, PicturesDrawnAtOneSizeEachFrameLookAsSdlScalesThem) {
  // With 37 texels drawn over 61.25 x 49.65 pixels, no whole-number scale fits, so differences in
  // rounding between two ways of scaling can show.
  constexpr int kTex = 37;
  std::vector<uint8_t> rgba(kTex * kTex * 4);
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      uint8_t* p = &rgba[(y * kTex + x) * 4];
      // Red and green stay within a byte, as 36 * 7 = 252. Blue wraps round and jumps between
      // neighbours, so a texel taken from one place further on changes the result.
      p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 7), p[2] = static_cast<uint8_t>((x ^ y) * 9);
      p[3] = static_cast<uint8_t>(40 + (x + y) * 3);
    }
  std::vector<uint8_t> opaque = rgba;
  // Same colours with full alpha, for the case in which nothing needs to be blended.
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  struct Case {
    const char* name;
    uint32_t format;
    const std::vector<uint8_t>* pixels;
    bool viewport;
  };
  const Case cases[] = {
      {"translucent on ARGB", SDL_PIXELFORMAT_ARGB8888, &rgba, false},
      {"translucent on XRGB, in a viewport", SDL_PIXELFORMAT_RGB888, &rgba, true},
      {"opaque on XRGB", SDL_PIXELFORMAT_RGB888, &opaque, false},
  };
  for (const Case& c : cases) {
    auto b = SdlRenderBackend::CreateOffscreen(96, 80, c.format);
    if (c.viewport) b->SetViewport(7, 5, 80, 70);
    TextureId tex = b->CreateTexture(kTex, kTex, c.pixels->data());
    std::vector<std::vector<uint8_t>> frames;
    for (int frame = 0; frame < 4; ++frame) {
      b->ClearTarget({0.2f, 0.5f, 0.3f, 1});
      b->FillBackground({0.2f, 0.5f, 0.3f, 1});  // a frame begins
      // Every corner has a fraction, so a copy scaled ahead of time has to land on the same whole
      // pixels as the direct blit.
      Vec2 q[4] = {{5.5f, 3.25f}, {66.75f, 3.25f}, {66.75f, 52.9f}, {5.5f, 52.9f}};
      b->DrawQuad(q, tex, {1, 1, 1, 1});
      b->FlushBackground();
      std::string err;
      std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(b->ReadPixels(err), SDL_FreeSurface);
      ASSERT_NE(s, nullptr) << err;
      const auto* p = static_cast<const uint8_t*>(s->pixels);
      // Keeps the whole buffer, pitch times height, because the frames are compared byte for byte
      // and the surface is freed at the end of this turn.
      frames.emplace_back(p, p + static_cast<size_t>(s->pitch) * s->h);
    }
    // Frame 0 serves as the reference, since it is drawn before any copy can exist. Equality is
    // exact, so the switch to the copy may not even flicker by one level.
    for (int frame = 1; frame < 4; ++frame) EXPECT_TRUE(frames[frame] == frames[0]) << c.name << ", frame " << frame;
  }
}

// A translucent rectangle (the dim layer under a panel) blends as SDL's own fill does, bit for
// bit, on both target formats, with its fractions cut as SDL cuts them, inside a viewport and clip.
TEST(SoftwareRenderer, TranslucentRectanglesBlendAsSdlFillsThem) {
  for (uint32_t format : {static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888), static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888)}) {
    auto b = SdlRenderBackend::CreateOffscreen(64, 48, format);
    // The second surface has the same size and format and is painted by SDL's own renderer, so the
    // expected pixels are not computed in the test.
    SDL_Surface* theirs = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, format);
    ASSERT_NE(theirs, nullptr);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(theirs);
    ASSERT_NE(sdl, nullptr);
    // The same uneven background under both: every value of a channel meets the blend.
    for (SDL_Surface* s : {b->target(), theirs})
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
          static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
              SDL_MapRGBA(s->format, static_cast<Uint8>(x * 4 + y), static_cast<Uint8>(y * 5 + x * 3),
                          static_cast<Uint8>((x * y) & 255), static_cast<Uint8>(255 - x));
    b->SetViewport(3, 2, 58, 44);
    // The clip is relative to the viewport, as in SDL, so it covers target columns 4 to 53 and
    // rows 3 to 42. Pixels beyond that must keep their background, and the comparison includes
    // them.
    b->SetClip(1, 1, 50, 40);
    const Color colour{0.04f, 0.06f, 0.13f, 0.66f};
    Vec2 q[4] = {{-4.5f, 0.75f}, {52.25f, 0.75f}, {52.25f, 60.5f}, {-4.5f, 60.5f}};
    b->DrawQuad(q, 0, colour);
    SDL_Rect vp{3, 2, 58, 44}, clip{1, 1, 50, 40};
    SDL_RenderSetViewport(sdl, &vp);
    SDL_RenderSetClipRect(sdl, &clip);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    // Fractions are cut off and not rounded: 0.04 * 255 = 10.2 gives 10, 0.06 gives 15, 0.13 gives
    // 33 and 0.66 gives 168.
    SDL_SetRenderDrawColor(sdl, 10, 15, 33, 168);  // the colour's bytes
    // SDL wants a width and a height where the quad has corners: 52.25 + 4.5 = 56.75 and 60.5 -
    // 0.75 = 59.75.
    SDL_FRect r{-4.5f, 0.75f, 56.75f, 59.75f};
    SDL_RenderFillRectF(sdl, &r);
    // SDL queues its drawing. Without the flush the surface could still hold the bare background
    // when it is read below.
    SDL_RenderFlush(sdl);
    int wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        uint32_t mine = static_cast<const uint32_t*>(b->target()->pixels)[y * b->target()->pitch / 4 + x];
        uint32_t want = static_cast<const uint32_t*>(theirs->pixels)[y * theirs->pitch / 4 + x];
        if (format == SDL_PIXELFORMAT_RGB888) mine &= 0xffffff, want &= 0xffffff;  // the spare byte
        wrong += mine != want;
      }
    EXPECT_EQ(wrong, 0) << SDL_GetPixelFormatName(format);
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(theirs);
  }
}

TEST(ShapeRendererContent, RejectsShapesThatCannotBeDrawn) {
  struct Ctx : LoadContext {
    std::string f = "levels/level01.json";
    const std::string& file() const override { return f; }
    void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {}
  };
  // Goes through the type registry by name, with fields loaded one by one from JSON and validate
  // called once all of them are set.
  const TypeInfo* type = Registry::Find("ShapeRenderer");
  ASSERT_NE(type, nullptr);
  struct Case {
    json fields;
    const char* where;
  };
  // The second string is the field that must be blamed. Two points are too few for a polygon, a
  // tube needs a width above 0, and a negative radius or bevel is refused.
  const Case bad[] = {
      {{{"kind", "blob"}}, "/kind"},
      {{{"kind", "polygon"}, {"points", {{0, 0}, {1, 0}}}}, "/points"},
      {{{"kind", "tube"}, {"points", {{0, 0}, {1, 0}}}, {"width", 0}}, "/width"},
      {{{"kind", "circle"}, {"radius", -1}}, "/radius"},
      {{{"kind", "polygon"}, {"points", {{0, 0}, {1, 0}, {0, 1}}}, {"material", "stone"}}, "/material"},
      {{{"kind", "polygon"}, {"points", {{0, 0}, {1, 0}, {0, 1}}}, {"bevel", -0.1}}, "/bevel"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.fields.dump());
    auto comp = type->create();
    Ctx ctx;
    ctx.jsonPath = "/components/0";
    // Loading stands outside the try block, so the values have to load without complaint and the
    // expected error has to come from validate.
    for (auto& [k, v] : c.fields.items()) type->findField(k)->load(*comp, v, ctx);
    try {
      type->validate(*comp, ctx);
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      // The field's name is added to the path of the component, so the message leads to the very
      // value in the level file.
      EXPECT_EQ(e.jsonPath(), std::string("/components/0") + c.where);
    }
  }
  auto good = type->create();
  Ctx ctx;
  // Three points are enough. The other fields keep their defaults, which shows that a fresh
  // component needs nothing more to pass.
  type->findField("points")->load(*good, json{{0, 0}, {1, 0}, {0, 1}}, ctx);
  EXPECT_NO_THROW(type->validate(*good, ctx));
}

}  // namespace
