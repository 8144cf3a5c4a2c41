// The live window as a player without OpenGL gets it: SDL's software renderer at 540 x 960,
// each frame the window loop's own work (clear, the game's frame, present), on level 1 in play
// and on the complete panel. Needs a display (xvfb-run); without one it reports an error and
// the summary shows the figures as not measured.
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

// state.range(0): 0 = level 1 in play (its balls falling into the chamber), 1 = the complete
// panel over the board (its confetti and stars).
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
    auto session = HeadlessSession("window");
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
    actions.Press("Canvas/MenuPanel/PlayButton");
    // In play: the camera has come down to level 1 and its balls are in the chamber.
    for (int i = 0; i < 9 * 60; ++i) frame();
    if (state.range(0) == 1) {
      actions.Call("GameManager", "LevelComplete");
      for (int i = 0; i < 2.2 * 60; ++i) frame();  // the panel is up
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
BENCHMARK(BM_WindowSoftware)->ArgName("complete")->Arg(0)->Arg(1)->Iterations(90)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace pf::bench
