#pragma once
#include "engine/engine.hpp"

namespace pf {

class LevelManager;

// Counts the balls arriving in the end cup (the last completes the level); poison or lava
// there fails it.
class LevelCounterChecker : public Component {
 public:
  int counter = 0;
  Link<LevelManager> thisLevelManager;
  void OnTriggerEnter2D(Collider2D* other) override;
};

// The count of the board in play's end cup, as that cup reports its balls one by one
// (BoardEvents' ball-in-cup event): what the cup's chime and its face's count both follow.
class PlayedCup {
 public:
  // Follows the board in play; true when it is another board than last time (a restart is
  // one too), whose cup is then looked up once and its count taken as it stands.
  bool Follow(GameObject* board) {
    if (board_.get() == board) return false;
    board_ = board;
    cup_ = board ? board->GetComponentInChildren<LevelCounterChecker>() : nullptr;
    count_ = cup_ ? cup_->counter : 0;
    return true;
  }
  // A ball counted by `cup`: only the board in play's is followed (a board left behind may
  // still count).
  void Heard(const LevelCounterChecker& cup) {
    if (&cup == cup_.get()) count_ = cup.counter;
  }
  LevelCounterChecker* cup() const { return cup_.get(); }
  int count() const { return count_; }

 private:
  Link<GameObject> board_;  // weak: a later board may take a destroyed one's address
  Link<LevelCounterChecker> cup_;
  int count_ = 0;
};

}  // namespace pf
