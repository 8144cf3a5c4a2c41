// One headless game frame with N moving balls against the same world in bare Box2D.
#include <benchmark/benchmark.h>

#include "alloc_count.hpp"
#include "ball_world.hpp"
#include "game_world.hpp"

#if __has_include("engine/physics/physics.hpp")
#include "engine/physics/physics.hpp"
#define PINFLOW_HAS_PHYSICS 1
#endif

namespace pf::bench {
namespace {

void BM_BareBox2D(benchmark::State& state) {
  BallWorld layout(static_cast<int>(state.range(0)));
  BareWorld bare(layout);
  int frame = 0;
  for (auto _ : state) {
    bare.Step();
    if (++frame % BallWorld::kFramesPerRun == 0) {
      state.PauseTiming();
      bare.Reset(layout);
      state.ResumeTiming();
    }
  }
  state.counters["speed"] = bare.MeanSpeed();
  state.counters["awake"] = bare.AwakeFraction();
}
[[maybe_unused]] const int bareRegistered = (RegisterBallCounts("BM_BareBox2D", &BM_BareBox2D), 0);

#ifdef PINFLOW_HAS_PHYSICS
// The same bodies as BareWorld, made the way content makes them: objects with a Rigidbody2D
// and colliders, activated in the scene.
// `offsetX` moves the whole box sideways, clear of a loaded scene's bodies.
std::vector<Rigidbody2D*> BuildBalls(Scene& scene, const BallWorld& layout, float offsetX = 0) {
  for (auto& w : layout.walls) {
    auto wall = std::make_shared<GameObject>("Wall");
    wall->transform.localPosition = {w.x + offsetX, w.y, 0};
    auto* box = wall->AddComponent<BoxCollider2D>();
    box->setSize({2 * w.halfW, 2 * w.halfH});
    box->setFriction(0);
    box->setBounciness(1);
    scene.AddRoot(wall);
  }
  std::vector<Rigidbody2D*> bodies;
  for (auto& b : layout.balls) {
    auto ball = std::make_shared<GameObject>("Ball");
    ball->setTag(Tag("Balls"));
    ball->transform.localPosition = {b.x + offsetX, b.y, 0};
    auto* rb = ball->AddComponent<Rigidbody2D>();
    rb->setGravityScale(0);
    auto* circle = ball->AddComponent<CircleCollider2D>();
    circle->setRadius(BallWorld::kRadius);
    circle->setFriction(0);
    circle->setBounciness(1);
    scene.AddRoot(ball);
    rb->setVelocity({b.vx, b.vy});
    bodies.push_back(rb);
  }
  return bodies;
}

void RunFrames(benchmark::State& state, bool mainScene) {
  auto session = HeadlessSession("frame");
  Engine& engine = session->engine();
  if (mainScene) {
    session->Start();
    session->Frame(1.0 / 60);
  }
  BallWorld layout(static_cast<int>(state.range(0)));
  const float offsetX = mainScene ? 200.0f : 0.0f;
  auto bodies = BuildBalls(engine.scene(), layout, offsetX);
  engine.scene().SetPhysicsStep(BallWorld::kStep);
  const double dt = engine.scene().physicsStep();  // one physics step per frame
  session->Frame(dt);                      // Start runs in the first frame
  // The main scene's own ball set falls from the menu into level 1 and comes to rest first.
  if (mainScene)
    for (int i = 0; i < 500; ++i) session->Frame(dt);
  int frame = 0;
  uint64_t allocs0 = AllocationCount();
  for (auto _ : state) {
    session->Frame(dt);
    if (++frame % BallWorld::kFramesPerRun == 0) {
      state.PauseTiming();
      // Through the transforms, as game code moves objects: the bodies follow in the next step.
      for (size_t i = 0; i < bodies.size(); ++i) {
        const auto& b = layout.balls[i];
        Transform& t = bodies[i]->transform();
        t.localPosition = {b.x + offsetX, b.y, 0};
        t.localRotation = 0;
        bodies[i]->setVelocity({b.vx, b.vy});
        bodies[i]->setAngularVelocity(0);
      }
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(AllocationCount() - allocs0) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  std::vector<Vec2> vs;
  for (auto* rb : bodies) vs.push_back(rb->velocity());
  state.counters["speed"] = BallWorld::MeanSpeed(vs);
  size_t awake = 0;
  for (auto* rb : bodies) awake += rb->IsAwake();
  state.counters["awake"] = bodies.empty() ? 1 : double(awake) / double(bodies.size());
  b2World* world = engine.system<PhysicsSystem>()->world();
  state.counters["bodies"] = static_cast<double>(world->GetBodyCount());
  int awakeBodies = 0;
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    awakeBodies += b->GetType() != b2_staticBody && b->IsAwake();
  state.counters["awake_bodies"] = awakeBodies;  // the whole world's, the scene's own included
}

void BM_GameFrame(benchmark::State& state) { RunFrames(state, false); }
[[maybe_unused]] const int gameRegistered = (RegisterBallCounts("BM_GameFrame", &BM_GameFrame), 0);

// The same balls beside the shipped main scene (menu, interface, level 1 and its resting
// ball set): what the rest of a real game adds to each frame.
void BM_GameFrameMainScene(benchmark::State& state) { RunFrames(state, true); }
[[maybe_unused]] const int mainSceneRegistered = (RegisterBallCounts("BM_GameFrameMainScene", &BM_GameFrameMainScene), 0);
#endif

}  // namespace
}  // namespace pf::bench
