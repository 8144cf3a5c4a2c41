// Many balls on a real board: level 1 of the shipped content with N balls of the game's own
// template dropped onto it, stepped at the game's fixed step, against the same bodies in a
// plain Box2D world.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "game_world.hpp"

namespace pf::bench {
namespace {

constexpr int kFramesPerDrop = 150;  // 5 s at the game's step
constexpr float kRadius = 0.4f, kSpacing = 0.85f;

// Grid points over the board's width, from the top of its chamber upwards, that no fixture
// of the world covers: the balls start spread out and clear of the walls.
std::vector<Vec2> DropPoints(b2World& world, int n, float boardY) {
  struct Hit : b2QueryCallback {
    bool any = false;
    bool ReportFixture(b2Fixture* f) override {
      if (f->IsSensor()) return true;
      any = true;
      return false;
    }
  };
  std::vector<Vec2> out;
  for (int row = 0; static_cast<int>(out.size()) < n && row < 100000; ++row) {
    float y = boardY + 17.0f + row * kSpacing;
    for (float x = -9.6f; x <= 9.6f && static_cast<int>(out.size()) < n; x += kSpacing) {
      Hit hit;
      b2AABB box;
      box.lowerBound = {x - kRadius, y - kRadius};
      box.upperBound = {x + kRadius, y + kRadius};
      world.QueryAABB(&hit, box);
      if (!hit.any) out.push_back({x, y});
    }
  }
  return out;
}

// The board in play with the drop's balls made from the game's first ball template.
struct BoardDrop {
  std::unique_ptr<app::Session> session;
  std::vector<GameObject*> balls;
  std::vector<Vec2> points;
  b2World* world = nullptr;

  Bounds2D board{};  // the box of the board's solid shapes
  std::vector<std::weak_ptr<GameObject>> alive;

  explicit BoardDrop(int n) : session(HeadlessSession("board-balls")) {
    session->Start();
    session->Frame(1.0 / 60);  // start-up: the menu, and level 1 below it
    GameManager& gm = *GameManager::Instance;
    world = session->engine().system<PhysicsSystem>()->world();
    GameObject& tmpl = *gm.balls.at(0).require();
    board = {{b2_maxFloat, b2_maxFloat}, {-b2_maxFloat, -b2_maxFloat}};
    for (Collider2D* c : gm._currentLevel->GetComponentsInChildren<Collider2D>()) {
      if (c->isTrigger()) continue;
      Bounds2D b = c->bounds();
      board = {{std::min(board.min.x, b.min.x), std::min(board.min.y, b.min.y)},
               {std::max(board.max.x, b.max.x), std::max(board.max.y, b.max.y)}};
    }
    points = DropPoints(*world, n, gm._currentLevel->transform.position().y);
    for (Vec2 p : points) balls.push_back(session->engine().scene().Instantiate(tmpl, Vec3{p.x, p.y, 0}));
    for (GameObject* b : balls) alive.push_back(b->weak_from_this());
    session->Frame(Time::fixedDeltaTime);  // their Start
  }
  // Of the balls dropped, the shares still awake, on the board (within its box across and
  // not under it; balls heaped over its top count), gone over its sides or out of its
  // bottom (the game switches such a ball off once it is out of play), and killed by its
  // hazards (switched off where they died).
  struct Where {
    double awake = 0, onBoard = 0, leftBoard = 0, died = 0;
  };
  Where Count() const {
    Where w;
    for (const auto& weak : alive) {
      auto b = weak.lock();
      if (!b || b->isDestroyed()) {
        ++w.died;
        continue;
      }
      Vec3 p = b->transform.position();
      bool inside = p.x >= board.min.x && p.x <= board.max.x && p.y >= board.min.y;
      // A ball switched off where it was: inside, a hazard took it; outside, it was out of play.
      if (!b->activeInHierarchy()) {
        (inside ? w.died : w.leftBoard) += 1;
        continue;
      }
      w.awake += b->GetComponent<Rigidbody2D>()->IsAwake();
      (inside ? w.onBoard : w.leftBoard) += 1;
    }
    double n = alive.empty() ? 1 : double(alive.size());
    w.awake /= n;
    w.onBoard /= n;
    w.leftBoard /= n;
    w.died /= n;
    return w;
  }
};

// A plain Box2D copy of every body and fixture of a world, as Box2D comes (its continuous
// collision on for every body). Joints are left out: board 1 has none. Bare Box2D has no game
// rules, so it keeps simulating the balls that fell off the board.
struct BareCopy {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<b2Body*> balls;  // the dynamic ones
  size_t dynamicBodies = 0;

  explicit BareCopy(b2World& from) {
    world.SetGravity(from.GetGravity());
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
      if (!b->IsEnabled() || !b->GetFixtureList()) continue;
      b2BodyDef def;
      def.type = b->GetType();
      def.position = b->GetPosition();
      def.angle = b->GetAngle();
      def.linearDamping = b->GetLinearDamping();
      def.angularDamping = b->GetAngularDamping();
      def.gravityScale = b->GetGravityScale();
      def.fixedRotation = b->IsFixedRotation();
      b2Body* c = world.CreateBody(&def);
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.density = f->GetDensity();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        c->CreateFixture(&fd);
      }
      b2MassData md;
      b->GetMassData(&md);
      c->SetMassData(&md);
      if (b->GetType() == b2_dynamicBody) balls.push_back(c);
    }
    dynamicBodies = balls.size();
  }
  double AwakeFraction() const {
    size_t awake = 0;
    for (b2Body* b : balls) awake += b->IsAwake();
    return balls.empty() ? 0 : double(awake) / double(balls.size());
  }
};

// Drops timed for each count: a drop of 200 balls is some 40 ms of frames, so that one busy
// moment of the machine would weigh on its figure (and on every ratio over it) as it would not
// on the 2000 balls' 0.5 s; the small drops are run again until a sample is as long. Every
// drop is the same (the same board, balls and steps), so that a sample is their mean frame.
int DropsFor(int balls) { return balls <= 20 ? 10 : balls <= 200 ? 5 : 1; }

// One whole headless frame of the game (one physics step at the game's step): the balls fall
// onto the board, pour through it and pile up; each drop is made afresh (not timed).
void BM_BoardBalls(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto drop = std::make_unique<BoardDrop>(n);
  const double dt = Time::fixedDeltaTime;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ == kFramesPerDrop) {
      state.PauseTiming();
      drop.reset();
      drop = std::make_unique<BoardDrop>(n);
      frame = 1;
      state.ResumeTiming();
    }
    drop->session->Frame(dt);
  }
  state.counters["balls"] = static_cast<double>(drop->balls.size());
  state.counters["step_ms"] = dt * 1000;
  BoardDrop::Where w = drop->Count();
  state.counters["awake_at_end"] = w.awake;
  // Board 1 holds some 500 balls: of more, most run over its sides, and the game takes each
  // out of play (switched off) once it is wholly beside or under the board, moving away.
  state.counters["on_board_at_end"] = w.onBoard;
  state.counters["left_board"] = w.leftBoard;
  state.counters["died"] = w.died;
}

// The same bodies in bare Box2D, one step a frame at the same step.
void BM_BoardBallsBare(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto drop = std::make_unique<BoardDrop>(n);
  auto bare = std::make_unique<BareCopy>(*drop->world);
  const float dt = Time::fixedDeltaTime;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ == kFramesPerDrop) {
      state.PauseTiming();
      bare.reset();
      drop.reset();
      drop = std::make_unique<BoardDrop>(n);
      bare = std::make_unique<BareCopy>(*drop->world);
      frame = 1;
      state.ResumeTiming();
    }
    bare->world.Step(dt, PhysicsSystem::kVelocityIterations, PhysicsSystem::kPositionIterations);
  }
  state.counters["bodies"] = static_cast<double>(bare->dynamicBodies);
  state.counters["awake_at_end"] = bare->AwakeFraction();
}

// Each count as its own benchmark, for its own number of frames (whole drops).
[[maybe_unused]] const int registered = [] {
  for (auto [name, fn] : {std::pair{"BM_BoardBalls", &BM_BoardBalls}, std::pair{"BM_BoardBallsBare", &BM_BoardBallsBare}}) {
    for (int n : {20, 200, 1000, 2000})
      benchmark::RegisterBenchmark(name, fn)
          ->ArgName("balls")
          ->Arg(n)
          ->Iterations(kFramesPerDrop * DropsFor(n))
          ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace
}  // namespace pf::bench

