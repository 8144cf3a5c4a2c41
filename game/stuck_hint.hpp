#pragma once
// Tells the player when a board can no longer be finished, and offers a one-tap restart.
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class Rigidbody2D;
class PinScript;
class LevelStartCounter;
class LevelCounterChecker;

// Watches the board in play. Once it has come to rest after the last action, with nothing
// left that the player could do to move a loose body (no untapped pin or turning pipe
// touching one, no rope left to cut), it shows `hintPanel` ("No more moves", Retry).
class StuckHint : public Component {
 public:
  Link<GameObject> hintPanel;
  float restSeconds = 1.2f;  // how long the board must stay at rest before it is judged
  float reach = 0.25f;       // a body this close to a pin (world units) is held by it

  void Update() override;
  void Retry();  // the level's restart
  void Hide();

  // Whether some action of the player could still move a loose body on `board`.
  static bool PlayerCanMove(GameObject& board, float reach);

 private:
  struct Body {
    Link<Rigidbody2D> rb;
    Vec2 anchor;  // where its still window began
  };
  GameObject* BoardInPlay() const;
  void Watch(GameObject* board);
  bool Resting();
  bool MachineryIdle() const;

  const GameObject* watched_ = nullptr;
  const GameObject* firstBall_ = nullptr;
  std::vector<Body> bodies_;
  std::vector<Link<PinScript>> pins_;
  Link<LevelStartCounter> start_;
  Link<LevelCounterChecker> end_;
  float rested_ = 0, still_ = 0;
  bool judged_ = false;  // this rest has been looked at; wait for something to move again
};

}  // namespace pf
