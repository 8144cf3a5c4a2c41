#include <gtest/gtest.h>

#include <memory>

#include "engine/core/time.hpp"
#include "engine/engine.hpp"

using namespace pf;

namespace {

struct CountSteps : EngineSystem {
  int* steps;
  explicit CountSteps(int* s) : steps(s) {}
  void FixedStep(float) override { ++*steps; }
};

// A huge time scale (a script's time_scale of 1e8) used to run a hundred million physics
// steps in the first frame; a frame now catches up at most its longest length of steps.
TEST(FrameSteps, AHugeTimeScaleIsBoundedPerFrame) {
  Time::Reset();
  int steps = 0;
  {
    Engine engine;
    engine.AddSystem(std::make_unique<CountSteps>(&steps));
    for (double scale : {1.0, 4.0, 1e8}) {
      Time::timeScale = static_cast<float>(scale);
      steps = 0;
      engine.Frame(1.0 / 60);
      int most = static_cast<int>(Time::maximumDeltaTime / Time::fixedDeltaTime) + 1;
      EXPECT_LE(steps, most) << scale;
      if (scale == 4.0) {
        EXPECT_GE(steps, 3);  // an ordinary speed-up keeps its pace
      }
    }
  }
  Time::Reset();
}

}  // namespace
