// One frame of the game drawn by SDL's software renderer into an offscreen target: level 1
// with its 20 balls, the interface over it. At the window's own size (540 x 960, what SDL's
// software renderer draws where OpenGL is missing) and at the UI's reference 1080 x 1920.
// `allocs_per_frame` counts the heap allocations of a drawn frame (a steady frame makes none).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "alloc_count.hpp"
#include "app/script.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sdl_backend.hpp"
#include "game_world.hpp"

namespace pf::bench {
namespace {

void BM_Render(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = w * 16 / 9;
  auto session = HeadlessSession("render");
  session->Start();
  Screen::width = w;
  Screen::height = h;
  // Play: the balls fall from the menu into level 1 and the camera follows them down.
  app::ActionRunner(*session).Press("Canvas/MenuPanel/PlayButton");
  for (int i = 0; i < 10 * 60; ++i) session->Frame(1.0 / 60);
  const Scene& scene = session->engine().scene();
  auto backend = SdlRenderBackend::CreateOffscreen(w, h);
  TextureCache textures(*backend);
  // The first frame rasterises the sprites, the second keeps copies of the pictures drawn at
  // another size than their own (a size shown a second time); the frames after them are what
  // a running game draws.
  for (int i = 0; i < 2; ++i) {
    RenderSystem::RenderScene(scene, *backend, textures);
    SDL_RenderFlush(backend->renderer());
  }
  if (const char* out = std::getenv("PINFLOW_BENCH_RENDER_PNG")) {  // to look at what is drawn
    std::string error;
    if (SDL_Surface* shot = backend->ReadPixels(error)) {
      SaveSurfacePng(shot, out, error);
      SDL_FreeSurface(shot);
    }
  }
  uint64_t allocs0 = AllocationCount();
  for (auto _ : state) {
    RenderSystem::RenderScene(scene, *backend, textures);
    SDL_RenderFlush(backend->renderer());  // SDL batches: the pixels are drawn here
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - allocs0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Render)->ArgName("width")->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pf::bench
