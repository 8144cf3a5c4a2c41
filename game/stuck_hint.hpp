#pragma once
// Tells the player when a board can no longer be finished, and offers a one-tap restart.
#include <vector>

#include "engine/engine.hpp"
#include "pieces/ball_in_cup_listener.hpp"

namespace pf {

class AudioSource;
class Rigidbody2D;
class PinScript;
class LevelStartCounter;
class LevelCounterChecker;

// Watches the board in play. Once it has come to rest after the last action (for
// `restSeconds`), with nothing left that the player could do to move a loose body, it shows
// `hintPanel` ("No more moves", Retry). A move is an untapped pin that a loose body bears on
// (pulling it would let that body move; a pin that merely grazes the balls, with the board
// holding them up, is none), a turning pipe with something in or on it, or a rope still to cut.
//
// Its fallback, for a board whose machinery never stops (a weight still swinging): when no
// ball has moved for `stillSeconds` after the last action, it judges the board all the same.
//
// It hears the end cup count each ball (BoardEvents), so it does not read the cup's counter.
class StuckHint : public Component, public BallInCupListener {
 public:
  Link<GameObject> hintPanel;
  Link<AudioSource> sound;   // heard as the hint shows (optional): a stall is never silent
  float restSeconds = 1.2f;  // how long the board must stay at rest before it is judged
  float reach = 0.25f;       // a body this close to a pin (world units) is held by it
  float stillSeconds = 2.5f;  // no ball moved this long: the fallback looks

  void Awake() override;
  void OnDestroy() override;
  void OnBallInCup(const LevelCounterChecker& cup) override;
  void Update() override;
  void Retry();  // the level's restart
  void Hide();

  // Whether some action of the player could still move a loose body on `board`.
  static bool PlayerCanMove(GameObject& board, float reach);
  // The same with a pin counted only where a loose body bears on it.
  static bool PlayerCanMoveSomethingHeld(GameObject& board, float reach);

 private:
  struct Body {
    Link<Rigidbody2D> rb;
    Vec2 anchor;  // where its still window began
  };
  GameObject* BoardInPlay() const;
  void Watch(GameObject* board);
  void ShowHint();
  bool Resting();
  bool MachineryIdle() const;
  bool BallsStill();

  const GameObject* watched_ = nullptr;
  const GameObject* firstBall_ = nullptr;
  std::vector<Body> bodies_;
  std::vector<Link<PinScript>> pins_;
  Link<LevelStartCounter> start_;
  Link<LevelCounterChecker> end_;
  int inCup_ = 0;  // balls the watched board's cup has counted
  float rested_ = 0, still_ = 0;
  bool judged_ = false;  // this rest has been looked at; wait for something to move again
  std::vector<Vec2> ballAnchors_;  // where each ball of the set stood when it last moved
  float ballsStill_ = 0;
  bool judgedStill_ = false;  // the fallback has looked at this stillness
};

}  // namespace pf
