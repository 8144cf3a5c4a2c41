#pragma once
// The moving-ball world both frame benchmarks build: the same bodies, shapes and step, once
// through the engine and once as a plain Box2D world.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/physics/physics.hpp"
#include "services/quality_settings_adjuster.hpp"

namespace pf::bench {

// Balls of the game's radius on a grid inside a closed box of the board's width, growing in
// height with the count. No gravity on the balls (the world keeps the game's), no friction, full bounce and speeds well above Box2D's
// restitution threshold: every ball keeps moving however many frames are run.
struct BallWorld {
  static constexpr float kRadius = 0.4f;
  static constexpr float kSpacing = 1.6f;
  static constexpr int kColumns = 12;
  static constexpr float kWidth = 21.6f;
  static constexpr float kWall = 0.5f;  // wall thickness
  static constexpr float kStep = QualitySettingsAdjuster::kPhysicsStep;  // the game's physics step
  // The game's own solver passes, so that the bare world does the same work a step.
  static constexpr int kVelocityIterations = PhysicsSystem::kVelocityIterations,
                       kPositionIterations = PhysicsSystem::kPositionIterations;
  // Every so many frames (outside the timed part) the balls go back to where they started, so
  // that the game and the bare world step through the same states however many frames each
  // benchmark runs, and the box never runs down (collisions slower than Box2D's restitution
  // threshold lose their energy).
  static constexpr int kFramesPerRun = 250;
  // How many such runs a sample of each count times: whole runs, so that every count is timed
  // over the same states of the box, and enough of them that a sample of a small box lasts
  // about as long as one of 2000 balls (0.2-0.5 s), not a few milliseconds that one busy
  // moment of the machine would decide.
  static constexpr int RunsFor(int balls) { return balls <= 20 ? 40 : balls <= 200 ? 8 : 2; }

  struct Ball {
    float x, y, vx, vy;
  };
  struct Wall {
    float x, y, halfW, halfH;
  };

  std::vector<Ball> balls;
  std::vector<Wall> walls;
  float height = 0;

  explicit BallWorld(int n) {
    int rows = (n + kColumns - 1) / kColumns;
    height = std::max(38.4f, rows * kSpacing + 2 * kSpacing);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(0, 6.2831853f), speed(4, 8);
    float x0 = -(kColumns - 1) * kSpacing / 2, y0 = -height / 2 + kSpacing * 1.5f;
    for (int i = 0; i < n; ++i) {
      float a = angle(rng), s = speed(rng);
      balls.push_back({x0 + (i % kColumns) * kSpacing, y0 + (i / kColumns) * kSpacing, s * std::cos(a),
                       s * std::sin(a)});
    }
    float hw = kWidth / 2, hh = height / 2;
    walls = {{0, -hh - kWall, hw + 2 * kWall, kWall},
             {0, hh + kWall, hw + 2 * kWall, kWall},
             {-hw - kWall, 0, kWall, hh},
             {hw + kWall, 0, kWall, hh}};
  }

  // Mean speed of the balls, given their velocities: shows that the world still moves after
  // however many steps the benchmark ran.
  template <class Velocities>
  static double MeanSpeed(const Velocities& vs) {
    if (vs.empty()) return 0;
    double sum = 0;
    for (auto& v : vs) sum += std::sqrt(double(v.x) * v.x + double(v.y) * v.y);
    return sum / double(vs.size());
  }
};

// Registers `fn` as `name` once per count of balls of the frame benchmarks (20, 200, 2000), each
// for whole runs of the box.
inline void RegisterBallCounts(const char* name, void (*fn)(benchmark::State&)) {
  for (int n : {20, 200, 2000})
    benchmark::RegisterBenchmark(name, fn)
        ->ArgName("balls")
        ->Arg(n)
        ->Iterations(BallWorld::kFramesPerRun * BallWorld::RunsFor(n))
        ->Unit(benchmark::kMicrosecond);
}

// The same world as plain Box2D: one static body per wall, one dynamic body per ball.
struct BareWorld {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<b2Body*> balls;

  explicit BareWorld(const BallWorld& w) {
    for (auto& wall : w.walls) {
      b2BodyDef def;
      def.position.Set(wall.x, wall.y);
      b2Body* b = world.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(wall.halfW, wall.halfH);
      b2FixtureDef fd;
      fd.shape = &box;
      fd.density = 1;
      fd.friction = 0;
      fd.restitution = 1;
      b->CreateFixture(&fd);
    }
    for (auto& ball : w.balls) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(ball.x, ball.y);
      def.linearVelocity.Set(ball.vx, ball.vy);
      def.gravityScale = 0;
      b2Body* b = world.CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = BallWorld::kRadius;
      b2FixtureDef fd;
      fd.shape = &circle;
      fd.density = 1;
      fd.friction = 0;
      fd.restitution = 1;
      b->CreateFixture(&fd);
      balls.push_back(b);
    }
  }
  void Step() { world.Step(BallWorld::kStep, BallWorld::kVelocityIterations, BallWorld::kPositionIterations); }
  void Reset(const BallWorld& w) {
    for (size_t i = 0; i < balls.size(); ++i) {
      const auto& b = w.balls[i];
      balls[i]->SetTransform({b.x, b.y}, 0);
      balls[i]->SetLinearVelocity({b.vx, b.vy});
      balls[i]->SetAngularVelocity(0);
      balls[i]->SetAwake(true);
    }
  }
  double MeanSpeed() const {
    std::vector<b2Vec2> vs;
    for (b2Body* b : balls) vs.push_back(b->GetLinearVelocity());
    return BallWorld::MeanSpeed(vs);
  }
  double AwakeFraction() const {
    size_t awake = 0;
    for (b2Body* b : balls) awake += b->IsAwake();
    return balls.empty() ? 1 : double(awake) / double(balls.size());
  }
};

}  // namespace pf::bench
