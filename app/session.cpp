#include "app/session.hpp"

#include <cstdlib>

#include "engine/platform/platform.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "engine/render/render_system.hpp"

namespace pf::app {

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/pinflow";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/pinflow";
  return ".pinflow";
}

std::string DefaultContentDir() { return PINFLOW_DEFAULT_CONTENT; }

Session::Session(const RunOptions& options) : options_(options) {
  if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir();
  if (options_.contentDir.empty()) options_.contentDir = DefaultContentDir();
  PlayerPrefs::Use(SqliteStore::Open(options_.dataDir));
  Platform::Reset(options_.seed);
  Platform::SetFixedHour(options_.hour);
  Platform::SetOffline(options_.offline);
  engine_ = std::make_unique<Engine>();
  // Systems are added here in frame order: input, physics, UI, audio, rendering.
  // The renderer has no backend here: a window gives it one; headless runs draw nothing.
  engine_->AddSystem(std::make_unique<RenderSystem>());
  content_ = std::make_unique<ContentLibrary>(options_.contentDir);
}

Session::~Session() {
  engine_.reset();  // the scene goes before the content it was built from
  content_.reset();
}

void Session::Start() {
  content_->LoadAssets();
  content_->LoadScene(options_.scene, engine_->scene());
}

void Session::Frame(double realDt) { engine_->Frame(realDt); }

}  // namespace pf::app
