#pragma once
#include "engine/core/context.hpp"
#include "engine/physics/physics.hpp"

namespace pf {

struct MenuCount {
  bool counted = false;
};

class BallInCupListener;
class Component;
class LevelCounterChecker;

// What the pieces of a board tell the game, and the two things they ask of it. The game
// layer implements it (the game manager does, for every board), so that no piece names the
// game; the pieces raise these and the game decides what follows.
class BoardEvents {
 public:
  // Where the implementer is found, set once by the game layer; Require() names the game
  // manager in its error when there is none.
  static inline BoardEvents* (*Current)() = nullptr;
  static BoardEvents& Require();
  // Set once in a game, when the menu's sensor has counted the ball set; never cleared.
  static inline constexpr PerGame<&MenuCount::counted> menuBallsCounted{};

  virtual int BallSetSize() const = 0;      // the balls the counters wait for
  virtual int SelectedPinHead() const = 0;  // the head every pin wears
  virtual void OnBallsEnteredBoard() = 0;   // the start counter saw the whole set
  virtual void OnBallsInCup() = 0;          // the end cup counted the whole set
  virtual void OnBallDied() = 0;            // a hazard or a blast took a ball
  virtual void OnHazardInCup() = 0;         // poison or lava reached the end cup
  virtual void OnMenuBallsCounted() = 0;    // the menu's sensor counted the whole set
  virtual void OnPinPulled() = 0;           // the player pulled a pin
  // The area of the board in play (as wide as the view, a board's height tall); false while
  // there is none.
  virtual bool BoardInPlayArea(Bounds2D* area) const = 0;

  // Each ball an end cup counts, raised by the cup (before OnBallsInCup for the last of the
  // set) to every listener of the cup's game. A listener joins with the component it lives
  // on, in its Awake, and leaves in its OnDestroy.
  static void ListenBallInCup(Component& on, BallInCupListener& listener);
  static void StopListeningBallInCup(Component& on, BallInCupListener& listener);
  static void RaiseBallInCup(const LevelCounterChecker& cup);

 protected:
  ~BoardEvents() = default;
};

}  // namespace pf
