// The game in a desktop window: a resizable portrait window with the 9:16 game area
// letterboxed inside it, drawn at the drawable (high-density) pixel size.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "app/session.hpp"
#include "app/tools.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/prefs/data_dir_lock.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/render_viewport.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sdl_backend.hpp"

namespace pf::app {

namespace {

struct Layout {
  int drawW = 0, drawH = 0, winW = 0, winH = 0;
  bool operator==(const Layout&) const = default;
};

void applyLayout(const Layout& l, SdlRenderBackend& backend) {
  PixelRect v = FitPortraitViewport(l.drawW, l.drawH, l.winW);
  backend.SetViewport(v.x, v.y, v.w, v.h);
}

Layout currentLayout(SDL_Window* window, SDL_Renderer* renderer) {
  Layout l;
  SDL_GetRendererOutputSize(renderer, &l.drawW, &l.drawH);
  SDL_GetWindowSize(window, &l.winW, &l.winH);
  return l;
}

int runLoop(const RunOptions& options, SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<DataDirLock> lock) {
  Session session(options, std::move(lock));
  Engine& engine = session.engine();
  auto* rs = engine.system<RenderSystem>();
  if (!rs) rs = engine.AddSystem(std::make_unique<RenderSystem>());
  auto owned = std::make_unique<SdlRenderBackend>(renderer);
  SdlRenderBackend* backend = owned.get();
  rs->SetBackend(std::move(owned));
  Layout layout = currentLayout(window, renderer);
  applyLayout(layout, *backend);
  if (options.targetFrameRate > 0) Application::targetFrameRate = options.targetFrameRate;

  try {
    session.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    return 1;
  }

  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  double dt = 1.0 / 60.0;
  int sleepSetting = Screen::sleepTimeout + 1;  // differs, so the first frame applies it
  bool running = true;
  while (running) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) running = false;
      HandleSdlEvent(ev, engine);
    }
    if (!running || Platform::quitRequested()) break;

    if (Screen::sleepTimeout != sleepSetting) {
      sleepSetting = Screen::sleepTimeout;
      if (sleepSetting == -1) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    }
    Layout now = currentLayout(window, renderer);
    if (!(now == layout)) {
      layout = now;
      applyLayout(layout, *backend);
    }

    backend->ClearTarget({0, 0, 0, 1});  // the letterbox bars
    session.Frame(dt);
    SDL_RenderPresent(renderer);

    if (int fps = Application::targetFrameRate; fps > 0) {
      double budget = 1.0 / fps;
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
      if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    Uint64 t = SDL_GetPerformanceCounter();
    dt = static_cast<double>(t - last) / freq;
    last = t;
  }
  session.Quit();
  return 0;
}

}  // namespace

int RunWindow(const RunOptions& options) {
  bool audio = true;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
    // A machine without a sound device still plays, silently.
    audio = false;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "pinflow: cannot start the display: %s\n", SDL_GetError());
      return 1;
    }
  }
  if (!audio) std::fprintf(stderr, "pinflow: no audio device (%s); playing without sound\n", SDL_GetError());

  // A second window on the same progress would lose the first one's coins: it says so and ends.
  std::unique_ptr<DataDirLock> lock;
  try {
    lock = LockDataDir(options);
  } catch (const DataDirBusy& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Pinflow",
                             "Pinflow is already running. Close it first, or use it instead.", nullptr);
    SDL_Quit();
    return 1;
  }

  int w = options.width > 0 ? options.width : 540, h = options.height > 0 ? options.height : 960;
  SDL_Window* window = SDL_CreateWindow("Pinflow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "pinflow: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(window, 90, 160);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "pinflow: cannot create a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }

  int rc = 1;
  try {
    rc = runLoop(options, window, renderer, std::move(lock));  // the session and its textures end here
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    rc = 1;
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return rc;
}

}  // namespace pf::app
