// One headless game frame with N moving balls against the same world in bare Box2D.
#include <benchmark/benchmark.h>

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
  for (auto _ : state) bare.Step();
  state.counters["speed"] = bare.MeanSpeed();
  state.counters["awake"] = bare.AwakeFraction();
}
BENCHMARK(BM_BareBox2D)->ArgName("balls")->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

#ifdef PINFLOW_HAS_PHYSICS
// The same bodies as BareWorld, made the way content makes them: objects with a Rigidbody2D
// and colliders, activated in the scene.
std::vector<Rigidbody2D*> BuildBalls(Scene& scene, const BallWorld& layout) {
  Physics2D::setGravity({0, 0});
  for (auto& w : layout.walls) {
    auto wall = std::make_shared<GameObject>("Wall");
    wall->transform.localPosition = {w.x, w.y, 0};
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
    ball->transform.localPosition = {b.x, b.y, 0};
    auto* rb = ball->AddComponent<Rigidbody2D>();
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

void BM_GameFrame(benchmark::State& state) {
  auto session = HeadlessSession("frame");
  Engine& engine = session->engine();
  BallWorld layout(static_cast<int>(state.range(0)));
  auto bodies = BuildBalls(engine.scene(), layout);
  Time::fixedDeltaTime = BallWorld::kStep;
  const double dt = Time::fixedDeltaTime;  // one physics step per frame
  session->Frame(dt);                      // Start runs in the first frame
  for (auto _ : state) session->Frame(dt);
  std::vector<Vec2> vs;
  for (auto* rb : bodies) vs.push_back(rb->velocity());
  state.counters["speed"] = BallWorld::MeanSpeed(vs);
  size_t awake = 0;
  for (auto* rb : bodies) awake += rb->IsAwake();
  state.counters["awake"] = bodies.empty() ? 1 : double(awake) / double(bodies.size());
  state.counters["bodies"] = static_cast<double>(engine.system<PhysicsSystem>()->bodyCount());
}
BENCHMARK(BM_GameFrame)->ArgName("balls")->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace pf::bench
