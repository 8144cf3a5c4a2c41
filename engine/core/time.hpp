#pragma once
#include <cstdint>

namespace pf {

// Frame timing, as the game reads it. One clock per process; the engine resets it.
struct Time {
  static inline float deltaTime = 0;          // scaled frame time
  static inline float unscaledDeltaTime = 0;  // real frame time (capped)
  static inline float time = 0;               // scaled game time since start
  static inline float unscaledTime = 0;       // real time since start
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 0.02f;
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline int64_t frameCount = 0;
  static inline double timeD = 0, unscaledTimeD = 0;  // double accumulators, no drift

  static void Reset() {
    deltaTime = unscaledDeltaTime = time = unscaledTime = 0;
    timeD = unscaledTimeD = 0;
    timeScale = 1;
    fixedDeltaTime = 0.02f;
    maximumDeltaTime = 1.0f / 3.0f;
    frameCount = 0;
  }
  // Starts a frame of `realDt` seconds.
  static void Advance(double realDt) {
    if (realDt < 0) realDt = 0;
    if (realDt > maximumDeltaTime) realDt = maximumDeltaTime;
    unscaledDeltaTime = static_cast<float>(realDt);
    deltaTime = static_cast<float>(realDt * timeScale);
    unscaledTimeD += realDt;
    timeD += realDt * timeScale;
    unscaledTime = static_cast<float>(unscaledTimeD);
    time = static_cast<float>(timeD);
    ++frameCount;
  }
};

}  // namespace pf
