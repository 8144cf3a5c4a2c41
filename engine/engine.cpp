#include <algorithm>
#include "engine/engine.hpp"

#include "engine/physics/physics.hpp"

namespace pf {

namespace {
// The engines alive on this thread, oldest first: the newest one's context is bound.
std::vector<Engine*>& liveEngines() {
  thread_local std::vector<Engine*> v;
  return v;
}
}  // namespace

Engine::Engine() : context_(std::make_unique<EngineContext>()) {
  context_->CopySettingsFrom(EngineContext::Current());
  EngineContext::Bind(context_.get());
  liveEngines().push_back(this);
  Time::Reset();
  current_ = this;
  scene_ = std::make_unique<Scene>();
  AddSystem(std::make_unique<PhysicsSystem>());
}

Engine::~Engine() {
  {
    EngineContext::Binding bind(*context_);
    scene_.reset();  // components go first: their OnDestroy may still use the systems
    systems_.clear();
  }
  auto& live = liveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (EngineContext::Bound() == context_.get()) {
    EngineContext::Bind(live.empty() ? nullptr : live.back()->context_.get());
    EngineContext::Current().CopySettingsFrom(*context_);
  }
  if (current_ == this) current_ = live.empty() ? nullptr : live.back();
}

void Engine::Frame(double realDt) {
  EngineContext::Binding bind(*context_);
  Time::Advance(realDt);
  Scene& s = *scene_;
  // 1. Work posted by other threads, then input.
  s.mainThread().Drain([](const std::exception& e) { Log::Error(std::string("exception in posted work: ") + e.what()); });
  for (auto& sys : systems_) sys->BeginFrame();
  // 2. Physics in fixed steps while the scaled accumulator allows.
  physicsAccumulator_ += Time::deltaTime;
  const double step = s.physicsStep();
  if (step > 0) {
    // Physics catches up at most a longest frame's worth of steps: a huge time scale slows
    // the simulation instead of freezing the frame.
    const double most = std::max<double>(step, Time::maximumDeltaTime);
    if (physicsAccumulator_ > most) physicsAccumulator_ = most;
    while (physicsAccumulator_ + 1e-9 >= step) {
      physicsAccumulator_ -= step;
      for (auto& sys : systems_) sys->FixedStep(static_cast<float>(step));
      for (auto& sys : systems_) sys->AfterPhysics();
    }
  }
  // 3. Start, Update.  4. Delayed calls, sequences.  5. LateUpdate.  6. Destruction.
  s.RunStarts();
  s.RunUpdates();
  s.RunScheduled();
  s.RunLateUpdates();
  s.FlushDestroyed();
  // 7. Rendering (reads state only).
  for (auto& sys : systems_) sys->EndFrame();
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  EngineContext::Binding bind(*context_);
  paused_ = paused;
  scene_->SendApplicationPause(paused);
}

}  // namespace pf
