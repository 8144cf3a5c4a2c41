// The ads as a player sees them: the real game in an SDL window (run under xvfb-run; skipped
// without a display), read back from the window's renderer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/session.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/sdk/ads_overlay.hpp"
#include "engine/sdk/ads_sdk.hpp"
#include "services/tovrin_ads_manager.hpp"

using namespace pf;

namespace {

struct Pixel {
  int r, g, b;
};
// Coordinates count from the top left and must lie inside the image. The conversion to RGBA32 puts
// the bytes in the order r, g, b, a whatever format the PNG had, so four bytes per pixel and p[0]
// to p[2] hold. Rows are stepped by pitch, which may include padding. A file that does not load
// yields -1 in each channel, which fails each colour check below.
Pixel at(const std::string& png, int x, int y) {
  SDL_Surface* s = IMG_Load(png.c_str());
  EXPECT_NE(s, nullptr) << png;
  if (!s) return {-1, -1, -1};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  auto* p = static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
  Pixel out{p[0], p[1], p[2]};
  SDL_FreeSurface(rgba);
  return out;
}

TEST(AdsInAWindow, BannerInterstitialAndRewardedVideo) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "needs a display: run under xvfb-run";
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  const int w = 540, h = 960;
  SDL_Window* window = SDL_CreateWindow("Pinflow ads", 0, 0, w, h, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();

  // The process id keeps parallel runs apart. The directory is left in place at the end so the
  // shots can be looked at.
  auto dir = std::filesystem::temp_directory_path() / ("pf_ads_window_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  std::ofstream(dir / "data" / "services.json")
      << R"({"ads": {"interstitialUnitId": "i", "bannerUnitId": "b", "rewardedUnitId": "r", "loadDelay": 0.2}})";
  {
    // The session lives in this inner block so that it, and the backend handed to it, are gone
    // before the renderer they draw with is destroyed.
    app::RunOptions o;
    o.dataDir = (dir / "data").string();
    o.contentDir = (std::filesystem::path(PINFLOW_SOURCE_DIR) / "content").string();
    app::Session session(o);
    PlayerPrefs::Use(std::make_shared<MemoryStore>());
    auto owned = std::make_unique<SdlRenderBackend>(renderer);
    // Ownership moves to the render system below; this plain pointer is valid only while the
    // session keeps that backend.
    SdlRenderBackend* backend = owned.get();
    backend->SetViewport(0, 0, w, h);
    Screen::width = w;
    Screen::height = h;
    session.engine().system<RenderSystem>()->SetBackend(std::move(owned));
    session.Start();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        backend->ClearTarget({0, 0, 0, 1});
        session.Frame(1.0 / 60);
        SDL_RenderPresent(renderer);
      }
    };
    auto shot = [&](const char* name) {
      // The call only queues a request. The next frame is drawn and saved, so an ad shown just
      // before shot() is in the picture, and the file exists once the path is returned.
      std::string path = (dir / name).string();
      ScreenCapture::CaptureScreenshot(path, 1);
      frames(1);
      return path;
    };
    // 150 frames are 2.5 s, which leaves half a second after the request for the banner to load.
    frames(150);  // the banner is asked for 2 s in
    std::string banner = shot("banner.png");
    auto& ads = *TovrinAdsManager::Instance;
    ads.ShowInterstitial();
    std::string inter = shot("interstitial.png");
    ads::OverlayRect close = ads::OverlayCloseButton(w, h);
    // The overlay's rectangle counts y from the top, while Press takes it from the bottom, hence
    // the subtraction from h.
    EXPECT_TRUE(AdsSdk::Press(close.x + close.w / 2, static_cast<float>(h) - (close.y + close.h / 2), w, h));
    ads.RewardedID = 3;
    ads.ShowRewardedAd();
    frames(120);
    std::string video = shot("rewarded.png");
    RecordProperty("shots", dir.string());
    std::printf("window shots in %s\n", dir.string().c_str());

    ads::OverlayRect b = ads::BannerRect(w, h);
    Pixel edge = at(banner, static_cast<int>(b.x + 2), static_cast<int>(b.y + b.h / 2));
    EXPECT_TRUE(edge.b > 200 && edge.r < 80) << "the banner's blue frame at the bottom";
    // Row 960 * 0.18 + 4 gives 176, in the middle column. Both cards are sampled at this same
    // point, so the colour alone tells the blue interstitial from the green rewarded video.
    Pixel strip = at(inter, w / 2, static_cast<int>(h * 0.18f + 4));
    EXPECT_TRUE(strip.b > 200 && strip.r < 80) << "the interstitial's card";
    Pixel green = at(video, w / 2, static_cast<int>(h * 0.18f + 4));
    EXPECT_TRUE(green.g > 150 && green.r < 90) << "the rewarded video's card";
    // The image counts y from the top as the rectangle does, so nothing is flipped here.
    Pixel x = at(video, static_cast<int>(close.x + close.w / 2), static_cast<int>(close.y + close.h / 2));
    EXPECT_GT(x.r, 200) << "the close cross";
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace
