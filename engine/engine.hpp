#pragma once
#include <memory>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/time.hpp"

namespace pf {

// A piece of the platform that takes part in the frame: input, physics, rendering, audio.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}           // step 1: poll input
  virtual void FixedStep(float /*dt*/) {}  // step 2: one physics step
  virtual void AfterPhysics() {}          // step 2: after the frame's steps (contact dispatch)
  virtual void EndFrame() {}              // step 7: render, overlays
};

// One game: its context (clock, input, screen, store, single instances), the scene and the
// platform systems, run frame by frame. The engine binds its context to the thread that
// creates it until it ends, and again around each frame; a new engine starts from the
// screen, input and store of the context bound before it and hands them back when it ends,
// so one game after another on a thread reads as one.
class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current() { return current_; }
  Scene& scene() { return *scene_; }
  EngineContext& context() { return *context_; }

  // Adds a system; the engine owns it. Systems run in the order added.
  template <class S>
  S* AddSystem(std::unique_ptr<S> s) {
    S* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }

  // Runs one frame of `realDt` seconds in the frame order.
  void Frame(double realDt);
  // Sends the application pause or resume to every component.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }

 private:
  static inline thread_local Engine* current_ = nullptr;
  std::unique_ptr<EngineContext> context_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unique_ptr<Scene> scene_;
  void beginGameFrames(int64_t upTo, double step, double most);
  int64_t stepGameFrame(double step, double most);
  double physicsAccumulator_ = 0;
  std::vector<int64_t> stepFrames_;  // clock frames of the steps still to run (a few; reserved)
  bool paused_ = false;
};

}  // namespace pf
