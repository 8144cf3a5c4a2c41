#pragma once
// What a solution script waits on: the board's own state, never fixed times, so that the
// same script plays a board after a restart and when the balls pour in from the board above.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/link.hpp"

namespace pf {
class Scene;
class GameObject;
class PinScript;
class BombScript;
class LevelStartCounter;
class Rigidbody2D;
}

namespace pf::app {

enum class BoardCondition {
  Started,  // the board in play's start counter has seen every ball of the set
  Settled,  // every tapped pin has finished its slide and every loose body has come to rest
};

// "started" / "settled"; none for any other name.
std::optional<BoardCondition> BoardConditionNamed(const std::string& name);
const char* BoardConditionName(BoardCondition c);

// Checked once before each frame; holds when the condition is met. Settled: no tapped pin is
// still sliding, no lit bomb is waiting, and for the last kSettledFrames frames of the game's
// own clock (Time::kGameFrame, 0.5 s of game time at every frame step) every loose body was
// slow, or none moved more than kRestDistance.
// A board's pieces are fixed once it is built, so they are gathered when the board in play
// changes and each check is then a few comparisons per piece.
class BoardWatch {
 public:
  static constexpr int kSettledFrames = 30;
  static constexpr float kRestDistance = 0.1f;  // world units
  // Above g x dt (0.2 at the 0.02 s step): a ball resting on a body that hangs from joints
  // keeps that much velocity from each step.
  static constexpr float kRestSpeed = 0.3f;  // world units per second

  explicit BoardWatch(BoardCondition c) : condition_(c) {}
  bool Check(const Scene& scene);
  BoardCondition condition() const { return condition_; }

 private:
  struct Start {
    const Rigidbody2D* body;
    float x, y;
  };
  void watchBoard(GameObject* board);
  bool startFilled() const;
  bool machineryIdle() const;

  BoardCondition condition_;
  int quietFrames_ = 0, slowFrames_ = 0;
  // The board the pieces below belong to (a link: a new board may reuse a dead one's address).
  Link<GameObject> board_;
  bool watching_ = false;
  std::vector<Link<PinScript>> pins_;
  std::vector<Link<BombScript>> bombs_;
  Link<LevelStartCounter> start_;
  // Where each loose body was when the still window began, in the physics world's order.
  std::vector<Start> windowStart_;
};

// The single checks, also used by the solver.
bool StartFilled(const Scene& scene);
// Pins and bombs done (the part of Settled that needs no history).
bool MachineryIdle(const Scene& scene);

}  // namespace pf::app
