#pragma once
#include <cmath>
#include <cstdint>

#include "engine/core/context.hpp"

namespace pf {

// Frame timing, as the game reads it: the clock of the engine bound to this thread (see
// engine/core/context.hpp). The engine resets it when it starts.
struct Time {
  template <auto Field>
  using Value = ContextValue<&EngineContext::time, Field>;
  static inline constexpr Value<&TimeState::deltaTime> deltaTime{};
  static inline constexpr Value<&TimeState::unscaledDeltaTime> unscaledDeltaTime{};
  static inline constexpr Value<&TimeState::time> time{};
  static inline constexpr Value<&TimeState::unscaledTime> unscaledTime{};
  static inline constexpr Value<&TimeState::timeScale> timeScale{};
  static inline constexpr Value<&TimeState::maximumDeltaTime> maximumDeltaTime{};
  static inline constexpr Value<&TimeState::frameCount> frameCount{};
  static inline constexpr Value<&TimeState::timeD> timeD{};
  static inline constexpr Value<&TimeState::unscaledTimeD> unscaledTimeD{};
  // The physics step of the bound scene, read only: it is a setting of the scene
  // (`Scene::SetPhysicsStep`).
  static float PhysicsStep();
  static inline constexpr ContextReading<float, &Time::PhysicsStep> fixedDeltaTime{};

  // The game's own frame step. The boards are made and measured at it, and the pieces whose
  // per-frame motion the physics meets (sliding pins, turning pipes) move in frames of it, on
  // game time, so that a device at 30 or 120 frames a second plays them as at 60.
  static constexpr double kGameFrame = 1.0 / 60.0;
  static inline constexpr Value<&TimeState::gameFrame> gameFrame{};
  static inline constexpr Value<&TimeState::gameFrameSteps> gameFrameSteps{};
  static inline constexpr Value<&TimeState::gameFramePart> gameFramePart{};
  // The frames of the game's clock that game time `t` has reached.
  static int64_t GameFramesAt(double t) { return static_cast<int64_t>(std::floor(t / kGameFrame + 1e-6)); }
  // The first frame of the game's clock at or after the game time now: the frame in which a
  // press now would land at the game's own frame rate.
  static int64_t NextGameFrame() {
    return static_cast<int64_t>(std::ceil(EngineContext::Current().time.timeD / kGameFrame - 1e-6));
  }

  static void Reset() { EngineContext::Current().time = TimeState{}; }
  // Starts a frame of `realDt` seconds.
  static void Advance(double realDt) {
    TimeState& t = EngineContext::Current().time;
    if (realDt < 0) realDt = 0;
    if (realDt > t.maximumDeltaTime) realDt = t.maximumDeltaTime;
    t.unscaledDeltaTime = static_cast<float>(realDt);
    t.deltaTime = static_cast<float>(realDt * t.timeScale);
    t.unscaledTimeD += realDt;
    t.timeD += realDt * t.timeScale;
    t.unscaledTime = static_cast<float>(t.unscaledTimeD);
    t.time = static_cast<float>(t.timeD);
    ++t.frameCount;
  }
};

// A motion the physics meets, stepped in frames of the game's clock from the frame its start
// lands in (as at the game's own frame rate), whatever the device's frame rate.
struct ClockFrames {
  int64_t first = -1;   // the clock frame of the first step; -1: not started
  int64_t through = 0;  // the last clock frame stepped

  void Restart() { first = -1; }
  bool started() const { return first >= 0; }
  // The clock frames to step now, up to the one this frame or physics step follows.
  int64_t Take() {
    if (first < 0) {
      first = Time::NextGameFrame();
      through = first - 1;
    }
    const int64_t upTo = Time::gameFrame;
    if (upTo <= through) return 0;
    const int64_t frames = upTo - through;
    through = upTo;
    return frames;
  }
  // How far the game time is into the next clock frame, for drawing between two of them; 0 at
  // a frame or before the first step.
  float shownPart() const { return through + 1 >= first ? static_cast<float>(Time::gameFramePart) : 0.0f; }
};

}  // namespace pf
