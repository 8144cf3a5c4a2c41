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
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/render_viewport.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sdl_backend.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state_dump.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/platform/web.hpp"
#include "engine/sdk/ads_overlay.hpp"
#include "engine/sdk/ads_sdk.hpp"
#endif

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

// The window's frame loop: one call of Step is one frame. A desktop run calls it in a loop;
// a page hands it to the browser, which calls it at each display refresh.
class WindowLoop {
 public:
  WindowLoop(const RunOptions& options, SDL_Window* window, SDL_Renderer* renderer,
             std::unique_ptr<DataDirLock> lock = nullptr)
      : session_(options, std::move(lock)), window_(window), renderer_(renderer) {
    Engine& engine = session_.engine();
    rs_ = engine.system<RenderSystem>();
    if (!rs_) rs_ = engine.AddSystem(std::make_unique<RenderSystem>());
#ifdef __EMSCRIPTEN__
    if (!renderer) fitCanvas();  // the page's own canvas, drawn by the software renderer
#endif
    if (!backend_) {
      auto owned = std::make_unique<SdlRenderBackend>(renderer);
      backend_ = owned.get();
      rs_->SetBackend(std::move(owned));
    }
    layout_ = currentLayout(window, backend_->renderer());
    applyLayout(layout_, *backend_);
    if (options.targetFrameRate > 0) Application::targetFrameRate = options.targetFrameRate;
  }
  Session& session() { return session_; }
  // The first frame's time starts after the content has loaded.
  void StartClock() { last_ = SDL_GetPerformanceCounter(); }

  // One frame; false once the game is to end.
  bool Step() {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    // The layout before the pointer: a point maps through the screen's scale, and a resize that
    // came with the taps (a turned phone, the page's backing store stepping) must not map them
    // by the old one, or a tap lands beside what it touched.
    SDL_PumpEvents();
#ifdef __EMSCRIPTEN__
    if (!renderer_) fitCanvas();
#endif
    Layout now = currentLayout(window_, drawer());
    if (!(now == layout_)) {
      layout_ = now;
      applyLayout(layout_, *backend_);
    }
    SDL_Event ev;
    bool running = true;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) running = false;
      HandleSdlEvent(ev, session_.engine());
    }
    if (!running || Platform::quitRequested()) return false;

    if (Screen::sleepTimeout != sleepSetting_) {
      sleepSetting_ = Screen::sleepTimeout;
      if (sleepSetting_ == -1) SDL_DisableScreenSaver();
      else SDL_EnableScreenSaver();
    }

    // The letterbox bars. The page's software canvas clears only them: the game paints all
    // of its area every frame, and a full clear of a high-density canvas costs a millisecond.
    // They take the camera's background (the themes set it to the sky's top), not black.
    Camera* cam = Camera::main();
    Color bars = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    Color below = cam ? cam->barBelowColor : bars;
    bars.a = below.a = 1;
    if (renderer_) backend_->ClearTarget(bars, below);
    else backend_->ClearBars(bars, below);
    session_.Frame(dt_);
    SDL_RenderPresent(drawer());  // on the page's canvas: ends the frame's drawing into the surface
#ifdef __EMSCRIPTEN__
    if (SDL_Surface* s = backend_->target()) web::Present(s->pixels, s->w, s->h);
#endif

#ifndef __EMSCRIPTEN__  // the browser paces the frames itself
    if (int fps = Application::targetFrameRate; fps > 0) {
      double budget = 1.0 / fps;
      double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq_;
      if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
#else
    (void)frameStart;
#endif
    Uint64 t = SDL_GetPerformanceCounter();
    dt_ = static_cast<double>(t - last_) / freq_;
    last_ = t;
    return true;
  }

 private:
  SDL_Renderer* drawer() const { return renderer_ ? renderer_ : backend_->renderer(); }
#ifdef __EMSCRIPTEN__
  // Without a renderer on the window, the frame is drawn into a surface the size of the
  // canvas's backing store and put on the canvas whole: a new size (the page turned or its
  // bars moved) is a new surface, and the textures are made again on it.
  void fitCanvas() {
    int w = 0, h = 0;
    web::CanvasSize(w, h);
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    w = std::max(w, 1), h = std::max(h, 1);
    const SDL_Surface* s = backend_ ? backend_->target() : nullptr;
    if (s && s->w == w && s->h == h) return;
    auto owned = SdlRenderBackend::CreateOffscreen(w, h, SDL_PIXELFORMAT_ABGR8888);  // RGBA bytes, as the canvas takes them
    backend_ = owned.get();
    rs_->SetBackend(std::move(owned));
    layout_ = {};
  }
#endif
  Session session_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;  // the window's; none when the page's software canvas draws
  RenderSystem* rs_ = nullptr;
  SdlRenderBackend* backend_ = nullptr;
  Layout layout_;
  const double freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last_ = SDL_GetPerformanceCounter();
  double dt_ = 1.0 / 60.0;
  int sleepSetting_ = Screen::sleepTimeout + 1;  // differs, so the first frame applies it
};

#ifdef __EMSCRIPTEN__
// The page's frame: the browser calls it at each display refresh. While the store's last
// commit is still being copied to the browser's storage, the game waits a frame for it.
void webFrame(void* arg) {
  auto* loop = static_cast<WindowLoop*>(arg);
  if (web::StoreSyncPending()) return;
  try {
    double start = emscripten_get_now();
    bool going = loop->Step();
    web::FrameDone(emscripten_get_now() - start);
    if (!going) {
      emscripten_cancel_main_loop();
      web::GameEnded();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    emscripten_cancel_main_loop();
    web::GameEnded();
  }
}

WindowLoop* gLoop = nullptr;

}  // namespace

// Where the object at `path` is on the page: "x y" in CSS pixels of the canvas, at the point a
// finger would touch (its collider's centre, or a UI element's centre); "" when it has none.
// "ads:close" is the close button of the full-window ad on screen.
// The browser test plays by touch through this.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pinflow_locate(const char* path) {
  static std::string out;
  out.clear();
  if (!gLoop || !path) return out.c_str();
  auto toPage = [](float x, float yFromTop) {
    return std::to_string(x * Screen::windowScale + static_cast<float>(Screen::viewportX)) + " " +
           std::to_string(yFromTop * Screen::windowScale + static_cast<float>(Screen::viewportY));
  };
  if (std::string_view(path) == "ads:close") {  // the close button of a full-window ad on screen
    if (AdsSdk::onScreen() == AdsSdk::OnScreen::None) return out.c_str();
    ads::OverlayRect b = ads::OverlayCloseButton(Screen::width, Screen::height);
    out = toPage(b.x + b.w / 2, b.y + b.h / 2);
    return out.c_str();
  }
  const Scene& scene = gLoop->session().engine().scene();
  const GameObject* o = ResolvePath(scene, path);
  if (!o) return out.c_str();
  std::optional<Vec2> at;
  if (std::optional<Vec2> c = ColliderCentre(*o)) at = WorldToScreen(scene, *c);
  else at = ScreenRectCentre(*o);
  if (!at) return out.c_str();
  out = toPage(at->x, static_cast<float>(Screen::height) - at->y);
  return out.c_str();
}

// The game's state as a headless run's dump writes it (docs/headless.md), with the objects
// at the given newline-separated paths: what the browser test checks after playing by touch.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pinflow_dump(const char* paths) {
  static std::string out;
  out = "null";
  if (!gLoop) return out.c_str();
  std::vector<std::string> objects;
  std::string all = paths ? paths : "", line;
  for (char c : all + "\n") {
    if (c != '\n') line += c;
    else if (!line.empty()) objects.push_back(std::exchange(line, {}));
  }
  out = DumpState(gLoop->session().engine().scene(), nullptr, {}, objects).dump();
  return out.c_str();
}

// What is sounding, for the browser test of the sound switches: {"volume": the listener's
// gain, "paused": the listener held, "playing": [{"object", "clip", "volume", "mute"}, ...]}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pinflow_audio() {
  static std::string out;
  nlohmann::json j{{"volume", AudioListener::volume.load()}, {"paused", AudioListener::pause.load()},
                   {"playing", nlohmann::json::array()}};
  if (gLoop)
    for (Component* c : gLoop->session().engine().scene().liveComponents())
      if (auto* a = dynamic_cast<AudioSource*>(c); a && a->isPlaying())
        j["playing"].push_back({{"object", a->gameObject()->name()},
                                {"clip", a->clip ? a->clip->name : ""},
                                {"volume", a->volume},
                                {"mute", a->mute}});
  out = j.dump();
  return out.c_str();
}

namespace {

// The loop and the window live as long as the page: the browser owns the frame loop, so
// RunWindow returns at once and nothing is torn down behind it.
int runLoop(const RunOptions& options, SDL_Window* window, SDL_Renderer* renderer) {
  auto* loop = new WindowLoop(options, window, renderer);
  gLoop = loop;
  try {
    loop->session().Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    gLoop = nullptr;
    delete loop;
    return 1;
  }
  loop->StartClock();
  emscripten_set_main_loop_arg(webFrame, loop, 0, 0);
  return 0;
}
#else
int runLoop(const RunOptions& options, SDL_Window* window, SDL_Renderer* renderer, std::unique_ptr<DataDirLock> lock) {
  WindowLoop loop(options, window, renderer, std::move(lock));
  try {
    loop.session().Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    return 1;
  }
  loop.StartClock();
  while (loop.Step()) {
  }
  loop.session().Quit();
  return 0;
}
#endif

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

#ifndef __EMSCRIPTEN__
  // A second window on the same progress would lose the first one's coins: it says so and ends.
  std::unique_ptr<DataDirLock> lock;
  if (std::string busy; !LockDataDir(options, lock, busy)) {
    std::fprintf(stderr, "pinflow: %s\n", busy.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Pinflow",
                             "Pinflow is already running. Close it first, or use it instead.", nullptr);
    SDL_Quit();
    return 1;
  }
#endif

  int w = options.width > 0 ? options.width : 540, h = options.height > 0 ? options.height : 960;
  SDL_Window* window = SDL_CreateWindow("Pinflow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "pinflow: cannot open a window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(window, 90, 160);
#ifdef __EMSCRIPTEN__
  // WebGL, or SDL's software renderer drawing into the page's canvas (window.cpp's loop) where
  // the page asks for it or WebGL cannot start. SDL's own software path on a window would draw
  // at CSS pixels into a corner of a high-density canvas.
  SDL_Renderer* renderer = nullptr;
  if (!web::SoftwareCanvas()) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // nothing is depth-tested: no buffer to clear each frame
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  }
  web::RendererInUse(renderer ? "webgl" : "software");
#else
  UseNativeFramebufferForSoftware();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) {
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    std::fprintf(stderr, "pinflow: cannot create a renderer: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
#endif

  int rc = 1;
  try {
#ifdef __EMSCRIPTEN__
    rc = runLoop(options, window, renderer);
#else
    rc = runLoop(options, window, renderer, std::move(lock));  // the session and its textures end here
#endif
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    rc = 1;
  }
#ifdef __EMSCRIPTEN__
  if (rc == 0) return 0;  // the page's frame loop runs on with this window
#endif
  if (renderer) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return rc;
}

}  // namespace pf::app
