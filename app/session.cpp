#include "app/session.hpp"

#include <cstdlib>
#include <stdexcept>

#include "app/script.hpp"
#include "app/trace_writer.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/clip.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/analytics.hpp"
#include "engine/platform/output_guard.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/web.hpp"
#include "engine/prefs/data_dir_lock.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "engine/prefs/store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/progress_keys.hpp"
#include "services/service_setup.hpp"

namespace pf::app {

std::string DefaultDataDir() {
#ifdef __EMSCRIPTEN__
  return web::kDataDir;
#endif
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/pinflow";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/pinflow";
  return ".pinflow";
}

std::string DefaultContentDir() { return PINFLOW_DEFAULT_CONTENT; }

bool LockDataDir(const RunOptions& options, std::unique_ptr<DataDirLock>& lock, std::string& busy) {
  std::string dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::string error;
  // Without a lock file the store cannot write there either, and says so.
  if (DataDirLock::Acquire(dir, lock, error) != DataDirLock::Result::Busy) return true;
  busy = error;
  return false;
}

Session::Session(const RunOptions& options) : Session(options, nullptr) {}

Session::Session(const RunOptions& options, std::unique_ptr<DataDirLock> lock)
    : options_(options), lock_(std::move(lock)) {
  if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir();
  if (std::string busy; !lock_ && !LockDataDir(options_, lock_, busy)) throw std::runtime_error(busy);
  if (options_.contentDir.empty()) options_.contentDir = DefaultContentDir();
  Platform::Reset(options_.seed);
  Platform::SetFixedHour(options_.hour);
  Platform::SetOffline(options_.offline);
  Platform::SetRecordLinks(options_.headless);
  Input::Reset();
  // Nothing is heard in a headless run: its clips keep their lengths (sources still play
  // for as long) without being synthesised.
  AudioClipLibrary::SetSynthesis(!options_.headless);
  // A window builds one game: parsed files need not outlive it for a next one (the solver's).
  ContentLibrary::ShareParsedFiles(options_.headless);
  if (options_.headless) {
    // A headless run touches no SDL subsystem: its screen is virtual (the UI's reference
    // size unless set) and its input is the script.
    Screen::width = options_.width;
    Screen::height = options_.height;
    Screen::viewportX = Screen::viewportY = 0;
    Screen::windowScale = 1;
    trace_ = std::make_unique<TraceWriter>();
    if (!options_.trace.empty()) {
      std::string error;
      if (!trace_->OpenFile(options_.trace, error)) throw std::runtime_error(error);
    }
    trace_->Attach();  // before the store and the scene, so that start-up is traced too
  }

  // The player's progress in the data directory (which the store creates when missing).
  PlayerPrefs::Use(options_.memoryStore ? std::make_shared<MemoryStore>() : SqliteStore::Open(options_.dataDir));
  StartAtLevel(options_.startLevel);
  // The solver's games leave nothing behind: no analytics log either (a file created per run).
  Analytics::SetDataDir(options_.memoryStore ? std::string() : options_.dataDir);
  OutputGuard::Set(options_.dataDir, options_.contentDir);
  Analytics::BeginSession(options_.headless, options_.seed);

  engine_ = std::make_unique<Engine>();
  // Within each step of a frame (polling, physics steps, end of frame; docs/architecture.md)
  // the systems run in the order added: the engine's physics first, then the script's input,
  // the ads overlay (a full-window ad takes presses before the UI), UI, audio, rendering.
  if (options_.headless) engine_->AddSystem(std::make_unique<ScriptInput>());
  ServiceOptions services;
  services.contentDir = options_.contentDir;
  services.dataDir = options_.dataDir;
  services.headless = options_.headless;
  services.fps = options_.fps;
  services.interstitialUnitId = options_.adUnitInterstitial;
  services.bannerUnitId = options_.adUnitBanner;
  services.rewardedUnitId = options_.adUnitRewarded;
  services.analyticsStatus = options_.analyticsStatus;
  std::string error;
  if (!SetUpServices(services, *engine_, error)) throw std::runtime_error(error);
  engine_->AddSystem(std::make_unique<ui::UiSystem>(engine_->scene()));
  engine_->AddSystem(CreateAudioSystem(options_.headless));
  // The renderer has no backend here: a window gives it one; headless runs draw nothing.
  engine_->AddSystem(std::make_unique<RenderSystem>());
  content_ = std::make_unique<ContentLibrary>(options_.contentDir);
}

Session::~Session() {
  if (trace_) trace_->Detach();  // nothing of the teardown goes after the run's end record
  engine_.reset();               // the scene goes before the content it was built from
  content_.reset();
  trace_.reset();
  Platform::SetRecordLinks(false);
}

void Session::StartAtLevel(int level) {
  if (level > 0) PlayerPrefs::SetInt(keys::LevelCompleted, level - 1);
}

void Session::Start() {
  content_->LoadAssets();
  if (!options_.scene.empty()) content_->LoadScene(options_.scene, engine_->scene());
}

void Session::Quit() {
  engine_->scene().SendApplicationQuit();
  if (trace_) trace_->Flush();
}

void Session::Frame(double realDt) {
  engine_->Frame(realDt);
  PlayerPrefs::Retry();  // values that waited for another process's lock
  if (trace_) trace_->Flush();
}

}  // namespace pf::app
