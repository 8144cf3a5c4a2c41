#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/instance.hpp"
#include "engine/core/time.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/store.hpp"
#include "engine/render/screen.hpp"

using namespace pf;

namespace {

struct ContextKeeper {
  static inline constexpr InstanceSlot<ContextKeeper> Instance{};
};

struct ContextSteps : EngineSystem {
  int* steps;
  explicit ContextSteps(int* s) : steps(s) {}
  void FixedStep(float) override { ++*steps; }
};

struct ContextSeen {
  float time = 0, step = 0;
  int width = 0, stored = 0, steps = 0;
  Vec2 pointer{};
  ContextKeeper* keeper = nullptr;
};

// One game on its own: settings of its own, then frames, then what it reads back.
ContextSeen PlayOnItsOwn(float scale, float step, int width, int stored, ContextKeeper* keeper) {
  Engine engine;
  ContextSeen seen;
  engine.AddSystem(std::make_unique<ContextSteps>(&seen.steps));
  engine.scene().SetPhysicsStep(step);
  Time::timeScale = scale;
  Screen::width = width;
  Input::SetPointer({static_cast<float>(width), 1});
  PlayerPrefs::Use(std::make_shared<MemoryStore>());
  PlayerPrefs::SetInt("k", stored);
  ContextKeeper::Instance = keeper;
  for (int i = 0; i < 200; ++i) {
    engine.Frame(0.01);
    std::this_thread::yield();  // the other game runs in between
  }
  seen.time = Time::time;
  seen.step = Time::fixedDeltaTime;
  seen.width = Screen::width;
  seen.pointer = Input::mousePosition();
  seen.stored = PlayerPrefs::GetInt("k");
  seen.keeper = ContextKeeper::Instance;
  return seen;
}

// Two games on two threads share no clock, physics step, screen, pointer, store or single
// instance.
TEST(EngineContext, GamesOnTwoThreadsShareNothing) {
  ContextKeeper a, b;
  ContextSeen one, two;
  std::thread t1([&] { one = PlayOnItsOwn(1, 0.02f, 100, 1, &a); });
  std::thread t2([&] { two = PlayOnItsOwn(2, 0.01f, 200, 2, &b); });
  t1.join();
  t2.join();
  EXPECT_NEAR(one.time, 2.0f, 1e-3);
  EXPECT_NEAR(two.time, 4.0f, 1e-3);
  EXPECT_FLOAT_EQ(one.step, 0.02f);
  EXPECT_FLOAT_EQ(two.step, 0.01f);
  EXPECT_EQ(one.steps, 100);
  EXPECT_EQ(two.steps, 400);
  EXPECT_EQ(one.width, 100);
  EXPECT_EQ(two.width, 200);
  EXPECT_EQ(one.pointer.x, 100);
  EXPECT_EQ(two.pointer.x, 200);
  EXPECT_EQ(one.stored, 1);
  EXPECT_EQ(two.stored, 2);
  EXPECT_EQ(one.keeper, &a);
  EXPECT_EQ(two.keeper, &b);
  EXPECT_EQ(ContextKeeper::Instance.get(), nullptr) << "this thread saw neither";
}

// One game after another on a thread reads as one: a new engine starts from the screen and
// store before it and hands them back; the clock, the physics step and the single instances
// start afresh.
TEST(EngineContext, AGameStartsFromTheSettingsBeforeItAndHandsThemBack) {
  auto store = std::make_shared<MemoryStore>();
  PlayerPrefs::Use(store);
  Screen::width = 300;
  ContextKeeper k;
  {
    Engine first;
    EXPECT_EQ(Screen::width, 300);
    PlayerPrefs::SetInt("seen", 1);
    Screen::width = 400;
    first.scene().SetPhysicsStep(0.05f);
    ContextKeeper::Instance = &k;
    first.Frame(0.1);
    EXPECT_GT(Time::time, 0);
  }
  EXPECT_EQ(Screen::width, 400);
  EXPECT_EQ(PlayerPrefs::GetInt("seen"), 1);
  EXPECT_EQ(&PlayerPrefs::Store(), store.get());
  {
    Engine second;
    EXPECT_EQ(Time::time, 0);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, Scene::kDefaultPhysicsStep);
    EXPECT_EQ(ContextKeeper::Instance.get(), nullptr);
  }
  Screen::width = 540;
  PlayerPrefs::Use(nullptr);
}

// A frame runs in its own engine's context, even while a newer engine is alive.
TEST(EngineContext, AFrameRunsInItsOwnEnginesContext) {
  int olderSteps = 0;
  auto older = std::make_unique<Engine>();
  older->AddSystem(std::make_unique<ContextSteps>(&olderSteps));
  older->scene().SetPhysicsStep(0.05f);
  {
    Engine newer;
    EXPECT_EQ(Scene::Current(), &newer.scene());
    older->Frame(0.1);
    EXPECT_EQ(olderSteps, 2);
    EXPECT_EQ(Time::time, 0) << "the newer engine's clock did not move";
    EXPECT_NEAR(older->context().time.time, 0.1f, 1e-6);
  }
  EXPECT_EQ(Scene::Current(), &older->scene()) << "the older engine is bound again";
  older.reset();
  EXPECT_EQ(Scene::Current(), nullptr);
}

struct GameFlag {
  int value = 0;
};
struct LineSink {
  int value = 0;
};

// A game's own state starts afresh in every engine; the plumbing (log sinks, trace) is shared
// with the context the engine was made from, and a thread of its own starts its own.
TEST(EngineContext, OwnStateIsEachGamesAndSharedStateFollowsTheThread) {
  static constexpr PerGame<&GameFlag::value> flag{};
  static constexpr Inherited<&LineSink::value> sink{};
  flag = 1;
  sink = 1;
  {
    Engine game;
    EXPECT_EQ(flag, 0) << "a new game's own state";
    EXPECT_EQ(sink, 1) << "set up before the game";
    flag = 2;
    sink = 2;
    int otherFlag = -1, otherSink = -1;
    std::thread([&] {
      Engine elsewhere;
      otherFlag = flag;
      otherSink = sink;
      flag = 3;
      sink = 3;
    }).join();
    EXPECT_EQ(otherFlag, 0);
    EXPECT_EQ(otherSink, 0) << "another thread's line starts its own";
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(sink, 2);
  }
  EXPECT_EQ(flag, 1) << "the context before the game keeps its own";
  EXPECT_EQ(sink, 2) << "what the game set up stays on the line";
  sink = 0;
}

}  // namespace
