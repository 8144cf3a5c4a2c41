#pragma once
#include <memory>

#include "app/options.hpp"
#include "engine/content/content.hpp"
#include "engine/engine.hpp"

namespace pf::app {

class TraceWriter;

// One run of the game, windowed or headless: the engine with its systems, the store, the
// content and the main scene. Both modes drive it frame by frame with the same code.
class Session {
 public:
  explicit Session(const RunOptions& options);
  ~Session();
  Engine& engine() { return *engine_; }
  ContentLibrary& content() { return *content_; }
  const RunOptions& options() const { return options_; }
  // The trace of a headless run (also kept when no trace file is written); null in a window.
  TraceWriter* trace() { return trace_.get(); }

  // Loads the assets and the main scene (ContentError on a content fault).
  void Start();
  void Frame(double realDt);

 private:
  RunOptions options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ContentLibrary> content_;
  std::unique_ptr<TraceWriter> trace_;
};

}  // namespace pf::app
