#pragma once
#include <memory>

#include "app/options.hpp"
#include "engine/content/content.hpp"
#include "engine/engine.hpp"

namespace pf {
class DataDirLock;
}

namespace pf::app {

class TraceWriter;

// Takes the data directory's single-game lock: false with `busy` set when another game holds
// it; `lock` stays null when no lock file can be made there.
bool LockDataDir(const RunOptions& options, std::unique_ptr<DataDirLock>& lock, std::string& busy);

// One run of the game, windowed or headless: the engine with its systems, the store, the
// content and the main scene. Both modes drive it frame by frame with the same code.
class Session {
 public:
  // Takes the data directory's lock (std::runtime_error when another game holds it), or is
  // given one already taken.
  explicit Session(const RunOptions& options);
  Session(const RunOptions& options, std::unique_ptr<DataDirLock> lock);
  ~Session();
  Engine& engine() { return *engine_; }
  ContentLibrary& content() { return *content_; }
  const RunOptions& options() const { return options_; }
  // The trace of a headless run (also kept when no trace file is written); null in a window.
  TraceWriter* trace() { return trace_.get(); }

  // Loads the assets and the main scene (ContentError on a content fault).
  void Start();
  void Frame(double realDt);
  // The player quits: the scene hears it while everything still runs (and is traced).
  void Quit();
  // `--start-level`: the store reads as a player who has completed the boards before `level`
  // (past the last one, the game starts over at level 1 as it does with such a count).
  // Nothing for 0.
  static void StartAtLevel(int level);

 private:
  RunOptions options_;
  std::unique_ptr<DataDirLock> lock_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ContentLibrary> content_;
  std::unique_ptr<TraceWriter> trace_;
};

}  // namespace pf::app
