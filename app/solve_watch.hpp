#pragma once
// What a solution script waits on: the board's own state, never fixed times, so that the
// same script plays a board after a restart and when the balls pour in from the board above.
#include <optional>
#include <string>

namespace pf {
class Scene;
}

namespace pf::app {

enum class BoardCondition {
  Started,  // the board in play's start counter has seen every ball of the set
  Settled,  // every tapped pin has finished its slide and every loose body has come to rest
};

// "started" / "settled"; none for any other name.
std::optional<BoardCondition> BoardConditionNamed(const std::string& name);
const char* BoardConditionName(BoardCondition c);

// Checked once before each frame; holds when the condition is met (Settled: for
// kSettledFrames checks in a row, so that a pin that has only begun to move is not mistaken
// for a board at rest).
class BoardWatch {
 public:
  static constexpr int kSettledFrames = 30;
  // Above g x dt (0.2 at the 0.02 s step): a ball resting on a body that hangs from joints
  // keeps that much velocity from each step.
  static constexpr float kRestSpeed = 0.3f;  // world units per second

  explicit BoardWatch(BoardCondition c) : condition_(c) {}
  bool Check(const Scene& scene);
  BoardCondition condition() const { return condition_; }

 private:
  BoardCondition condition_;
  int quietFrames_ = 0;
};

// The single checks, also used by the solver.
bool StartFilled(const Scene& scene);
bool BoardAtRest(const Scene& scene);

}  // namespace pf::app
