// The live window as a player without OpenGL gets it: SDL's software renderer at 540 x 960,
// each frame the window loop's own work (clear, the game's frame, present), on level 1 in play,
// the complete panel, the shop and the reward card. Needs a display (xvfb-run); without one it
// reports an error and the summary shows the figures as not measured.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "app/script.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sdl_backend.hpp"
#include "game/game_manager.hpp"
#include "game_world.hpp"

namespace pf::bench {
namespace {

constexpr int kW = 540, kH = 960;

// state.range(0), the screen: what a player meets, each measured over 90 frames (1.5 s). The
// confetti before the complete panel, the failed panel and the menu's pour draw less than these.
enum Shown : int {
  kInPlay = 0,      // level 1 in play (its balls falling into the chamber)
  kComplete = 1,    // the complete panel over the board (its rays turning)
  kShop = 2,        // the shop over the menu
  kRewardCard = 3,  // the reward card of level 10's completion, over the complete panel
};
void BM_WindowSoftware(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");  // as SDL_RENDER_DRIVER=software asks
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("Pinflow bench", 0, 0, kW, kH, 0);
  UseNativeFramebufferForSoftware();  // as the game's window does
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  {
    const int screen = static_cast<int>(state.range(0));
    auto session = HeadlessSession("window", screen == kRewardCard ? 10 : 0);
    Screen::width = kW;
    Screen::height = kH;
    auto owned = std::make_unique<SdlRenderBackend>(renderer);
    SdlRenderBackend* backend = owned.get();
    backend->SetViewport(0, 0, kW, kH);
    session->engine().system<RenderSystem>()->SetBackend(std::move(owned));
    session->Start();
    constexpr double dt = 1.0 / 60;
    auto frame = [&] {  // as the window loop draws one
      backend->ClearTarget({0, 0, 0, 1});
      session->Frame(dt);
      SDL_RenderPresent(renderer);
    };
    app::ActionRunner actions(*session);
    auto seconds = [&](double s) {
      for (int i = 0; i < s * 60; ++i) frame();
    };
    if (screen == kShop) {
      seconds(1.5);
      actions.Press("Canvas/MenuPanel/ShopButton");
      seconds(1);
    } else {
      actions.Press("Canvas/MenuPanel/PlayButton");
      // In play: the camera has come down to the level and its balls are in the chamber.
      seconds(9);
      if (screen == kComplete || screen == kRewardCard) actions.Call("GameManager", "LevelComplete");
      if (screen == kComplete) seconds(2.2);    // the panel is up
      if (screen == kRewardCard) seconds(4.5);  // the bar has filled, the card has come over the panel
    }
    using Clock = std::chrono::steady_clock;
    double worst = 0;
    for (auto _ : state) {
      auto t0 = Clock::now();
      frame();
      worst = std::max(worst, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    if (const char* out = std::getenv("PINFLOW_BENCH_WINDOW_PNG")) {  // to look at what is drawn
      std::string error;
      if (SDL_Surface* shot = backend->ReadPixels(error)) {
        SaveSurfacePng(shot, out + std::to_string(state.range(0)) + ".png", error);
        SDL_FreeSurface(shot);
      }
    }
    state.counters["worst_ms"] = worst * 1000;
    session->engine().system<RenderSystem>()->SetBackend(nullptr);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
// 90 frames: 1.5 s of play, within the confetti's and the count-up's time on the panel.
BENCHMARK(BM_WindowSoftware)->ArgName("screen")->DenseRange(kInPlay, kRewardCard)->Iterations(90)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pf::bench
