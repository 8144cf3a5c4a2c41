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
  stepFrames_.reserve(64);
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
  TimeState& clock = context_->time;
  const int64_t shown = Time::GameFramesAt(clock.timeD);
  clock.gameFrameSteps = static_cast<int>(shown - clock.gameFrame);
  physicsAccumulator_ += Time::deltaTime;
  const double step = s.physicsStep();
  // Physics catches up at most a longest frame's worth of steps: a huge time scale slows
  // the simulation instead of freezing the frame.
  const double most = std::max<double>(step, Time::maximumDeltaTime);
  beginGameFrames(shown, step, most);
  if (step > 0) {
    if (physicsAccumulator_ > most) physicsAccumulator_ = most;
    while (physicsAccumulator_ + 1e-9 >= step) {
      physicsAccumulator_ -= step;
      // The pieces that move per frame stand, for this step, where they stood at the game's
      // own frame rate: after the frames before the one this step falls in.
      clock.gameFrame = stepGameFrame(step, most) - 1;
      s.RunFixedUpdates();
      for (auto& sys : systems_) sys->FixedStep(static_cast<float>(step));
      for (auto& sys : systems_) sys->AfterPhysics();
    }
  }
  // Steps the engine did not take (a frame longer than the longest, cut short) leave no stale
  // frames; a step the engine's sums are a rounding short of waits for the next frame.
  while (!stepFrames_.empty() && stepFrames_.front() < shown - 1) stepFrames_.erase(stepFrames_.begin());
  clock.gameFrame = shown;
  const double part = clock.timeD / Time::kGameFrame - static_cast<double>(shown);
  clock.gameFramePart = part > 1e-6 ? std::min(part, 1.0) : 0;
  // 3. Start, Update.  4. Delayed calls, sequences.  5. LateUpdate.  6. Destruction.
  s.RunStarts();
  s.RunUpdates();
  s.RunScheduled();
  s.RunLateUpdates();
  s.FlushDestroyed();
  // 7. Rendering (reads state only).
  for (auto& sys : systems_) sys->EndFrame();
}

// Runs the physics accumulator as it runs at the game's own frame rate, one clock frame at a
// time up to `upTo`, and notes the clock frame each of its steps falls in. At that frame
// rate its sums are the engine's own, so the steps fall in the very frames they run in.
void Engine::beginGameFrames(int64_t upTo, double step, double most) {
  TimeState& clock = context_->time;
  // A time scale far beyond play jumps ahead: the accumulator holds a longest frame at most.
  const int64_t mostFrames = static_cast<int64_t>(most / Time::kGameFrame) + 2;
  if (upTo - clock.gameFramesBegun > mostFrames) clock.gameFramesBegun = upTo - mostFrames;
  while (clock.gameFramesBegun < upTo) {
    ++clock.gameFramesBegun;
    clock.gameFrameAccumulator += static_cast<float>(Time::kGameFrame);
    if (step <= 0) continue;
    if (clock.gameFrameAccumulator > most) clock.gameFrameAccumulator = most;
    while (clock.gameFrameAccumulator + 1e-9 >= step) {
      clock.gameFrameAccumulator -= step;
      if (stepFrames_.size() == stepFrames_.capacity()) stepFrames_.erase(stepFrames_.begin());
      stepFrames_.push_back(clock.gameFramesBegun);
    }
  }
}

// The clock frame the engine's next physics step falls in: the oldest noted one, or, when the
// engine's sums ran a step ahead of the clock's (float rounding at another frame rate), the
// frame the clock reaches it in.
int64_t Engine::stepGameFrame(double step, double most) {
  while (stepFrames_.empty()) beginGameFrames(context_->time.gameFramesBegun + 1, step, most);
  const int64_t f = stepFrames_.front();
  stepFrames_.erase(stepFrames_.begin());
  return f;
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  EngineContext::Binding bind(*context_);
  paused_ = paused;
  scene_->SendApplicationPause(paused);
}

}  // namespace pf
