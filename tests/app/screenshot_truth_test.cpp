// Headless screenshots tell the truth: a few screens drawn in a real SDL window (under
// xvfb-run; skipped without a display) and the same frames drawn offscreen, as a headless
// screenshot draws them, differ by no more than the two renderers' rounding.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sdl_backend.hpp"
#include "game/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

struct Diff {
  double mean = 0;      // mean absolute difference per channel, 0..255
  double far = 0;       // share of pixels where some channel differs by more than 48
};

Diff Compare(SDL_Surface* a, SDL_Surface* b) {
  Diff d;
  if (a->w != b->w || a->h != b->h) return {255, 1};
  long long sum = 0, far = 0;
  for (int y = 0; y < a->h; ++y) {
    auto* pa = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
    auto* pb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
    for (int x = 0; x < a->w; ++x) {
      int worst = 0;
      for (int c = 0; c < 3; ++c) {
        int e = std::abs(pa[x * 4 + c] - pb[x * 4 + c]);
        sum += e;
        worst = std::max(worst, e);
      }
      far += worst > 48;
    }
  }
  double n = static_cast<double>(a->w) * a->h;
  d.mean = static_cast<double>(sum) / (3 * n);
  d.far = static_cast<double>(far) / n;
  return d;
}

class ScreenshotTruth : public GameTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display: run under xvfb-run";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("Pinflow screenshots", 0, 0, kW, kH, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    // The window's renderer as the game makes it, or SDL's software renderer as a window without
    // OpenGL gets it.
    if (!software_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    screenWidth = kW;
    screenHeight = kH;
    hour = 10;
    GameManager::restartGame = false;
    auto owned = std::make_unique<SdlRenderBackend>(renderer_);
    backend_ = owned.get();
    backend_->SetViewport(0, 0, kW, kH);
    session().engine().system<RenderSystem>()->SetBackend(std::move(owned));
    Start();
  }
  void TearDown() override {
    if (renderer_) {
      session().engine().system<RenderSystem>()->SetBackend(nullptr);
      SDL_DestroyRenderer(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Draws one more frame in the window, reads it back, and draws the same frame offscreen.
  void Check(const std::string& screen) {
    SCOPED_TRACE(screen);
    backend_->ClearTarget({0, 0, 0, 1});
    Frames(1);
    std::string error;
    SDL_Surface* win = backend_->ReadPixels(error);
    ASSERT_NE(win, nullptr) << error;
    SDL_RenderPresent(renderer_);
    std::string path = (tempDir() / (screen + "_headless.png")).string();
    ASSERT_TRUE(RenderSceneToPng(scene(), kW, kH, path, error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* head = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (const char* keep = std::getenv("PINFLOW_SHOT_DIR")) {
      IMG_SavePNG(win, (std::string(keep) + "/" + screen + "_window.png").c_str());
      IMG_SavePNG(head, (std::string(keep) + "/" + screen + "_headless.png").c_str());
    }
    Diff d = Compare(win, head);
    EXPECT_LT(d.mean, 3.0) << "mean difference per channel";
    EXPECT_LT(d.far, 0.015) << "share of pixels that differ plainly";
    SDL_FreeSurface(win);
    SDL_FreeSurface(head);
    for (const std::string& line : LogLines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
  }

  void MenuBoardPanelsAndShop() {
    Seconds(1.5);
    Check("menu");
    Press("Canvas/MenuPanel/PlayButton");
    Seconds(9);
    Check("board");
    Press("Canvas/GameplayPanel/PauseButton");
    Seconds(0.6);
    Check("pause");
    Press("Canvas/PausePanel/Panel/ResumeButton");
    Call("GameManager", "LevelComplete");
    Seconds(4.5);
    Check("complete");
    Press("Canvas/LevelCompletedPanel/Panel/Buttons/HomeButton");
    Seconds(1);
    Press("Canvas/MenuPanel/ShopButton");
    Seconds(0.6);
    Check("shop");
  }

  static constexpr int kW = 540, kH = 960;
  bool software_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SdlRenderBackend* backend_ = nullptr;
};

// SDL's software renderer on a window (where OpenGL is missing) draws its triangles with the
// offscreen renderer's own rasteriser, into the window's framebuffer.
class SoftwareScreenshotTruth : public ScreenshotTruth {
 protected:
  void SetUp() override {
    software_ = true;
    ScreenshotTruth::SetUp();
  }
};

TEST_F(ScreenshotTruth, MenuBoardPanelsAndShopMatchTheWindow) { MenuBoardPanelsAndShop(); }
TEST_F(SoftwareScreenshotTruth, MenuBoardPanelsAndShopMatchTheWindow) { MenuBoardPanelsAndShop(); }

}  // namespace
}  // namespace pf::test
