#include "pieces/level_counter_checker.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/hazard_record.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(LevelCounterChecker, [](auto& t) {
  t.field("counter", &LevelCounterChecker::counter);
  t.field("thisLevelManager", &LevelCounterChecker::thisLevelManager);
});

namespace {
// A board is destroyed at the end of the frame it is left in; a restart or skip builds its
// successor in the same place, so the old board's cup and liquids still meet for a frame.
bool OnBoardLeft(const GameObject* o) {
  while (o->parent()) o = o->parent();
  return o->isDestroyed();
}
}  // namespace

void LevelCounterChecker::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  // What the board left behind counts for nothing: its poison still pouring into its cup had
  // failed the board skipped or restarted to, with no tap.
  if (OnBoardLeft(gameObject()) || OnBoardLeft(o)) return;
  if (o->CompareTag(tags::Balls)) {
    counter = counter + 1;
    BoardEvents::RaiseBallInCup(*this);
    if (counter == BoardEvents::Require().BallSetSize()) {
      thisLevelManager->ChangeEndColorPositive();
      BoardEvents::Require().OnBallsInCup();
    }
  }
  if (o->CompareTag(tags::Poison)) {
    RecordHazard("cup", *o);
    thisLevelManager->ChangeEndColorNegative();
    BoardEvents::Require().OnHazardInCup();
  }
  if (o->CompareTag(tags::Lava)) {
    RecordHazard("cup", *o);
    thisLevelManager->ChangeEndColorNegative();
    BoardEvents::Require().OnHazardInCup();
  }
}

}  // namespace pf
