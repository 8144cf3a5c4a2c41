#include <gtest/gtest.h>

#include <map>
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

// What moves in frames of the game's clock (a pulled pin, a held pipe) stands at every physics
// step where it stands at the game's own 60 frames a second, whatever the device's frame
// step: each step follows the same clock frames. At 60 those are the frames before the step's
// own, as when such pieces moved once in each Update.
TEST(FrameSteps, EveryStepFollowsTheSameClockFramesAtEveryFrameRate) {
  struct Probe : Component {
    const int* steps = nullptr;
    std::map<int, int64_t>* seen = nullptr;
    void FixedUpdate() override { (*seen)[*steps] = Time::gameFrame; }
  };
  auto clockFramesOfSteps = [](double dt, bool checkSixty) {
    std::map<int, int64_t> seen;
    int steps = 0;
    Engine engine;
    engine.AddSystem(std::make_unique<CountSteps>(&steps));
    engine.scene().SetPhysicsStep(0.0334f);
    auto* probe = engine.scene().CreateObject("probe")->AddComponent<Probe>();
    probe->steps = &steps;
    probe->seen = &seen;
    for (int frame = 1; Time::timeD < 30; ++frame) {
      const int before = steps;
      engine.Frame(dt);
      if (checkSixty && steps > before) {
        EXPECT_EQ(seen[before], frame - 1) << "frame " << frame;
      }
      EXPECT_EQ(Time::gameFrame.get(), Time::GameFramesAt(Time::timeD));
    }
    return seen;
  };
  const std::map<int, int64_t> sixty = clockFramesOfSteps(1.0 / 60, true);
  ASSERT_GT(sixty.size(), 850u);
  for (double dt : {1.0 / 30, 1.0 / 50, 1.0 / 90, 1.0 / 120, 1.0 / 144}) {
    const std::map<int, int64_t> got = clockFramesOfSteps(dt, false);
    int compared = 0;
    for (auto [step, frame] : got)
      if (auto it = sixty.find(step); it != sixty.end()) {
        ASSERT_EQ(frame, it->second) << "step " << step << " at frames of " << dt << " s";
        ++compared;
      }
    EXPECT_GT(compared, 850) << dt;
  }
  Time::Reset();
}

}  // namespace
