/*
 * Trigger areas that respond to tagged objects entering them. The start and end counters compare
 * their count with the ball set size, tint the board through its level manager and then notify the
 * game through BoardEvents. The menu counter has its own target and a flag shared through
 * BoardEvents, while the reset area only moves balls.
 */
#include "pieces/ball_counters.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/hazard_record.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(LevelStartCounter, [](auto& t) {
  t.field("counter", &LevelStartCounter::counter);
  t.field("thisLevelManager", &LevelStartCounter::thisLevelManager);
});
PF_REGISTER_COMPONENT(LevelCounterChecker, [](auto& t) {
  t.field("counter", &LevelCounterChecker::counter);
  t.field("thisLevelManager", &LevelCounterChecker::thisLevelManager);
});
PF_REGISTER_COMPONENT(MenuCounterChecker, [](auto& t) {
  t.field("balls", &MenuCounterChecker::balls);
  t.field("counter", &MenuCounterChecker::counter);
});
PF_REGISTER_COMPONENT(ResetBallsCollider, [](auto& t) { t.field("restartPoint", &ResetBallsCollider::restartPoint); });

namespace {
BoardEvents& Game() { return BoardEvents::Require(); }
}  // namespace

void LevelStartCounter::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(tags::Balls)) return;
  counter = counter + 1;
  // Equality, not at least, makes this fire on the one entry that completes the set; later entries
  // raise the counter without repeating it.
  if (counter == Game().BallSetSize()) {
    thisLevelManager->ChangeStartColor();
    Game().OnBallsEnteredBoard();
  }
}

void LevelCounterChecker::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag(tags::Balls)) {
    counter = counter + 1;
    if (counter == Game().BallSetSize()) {
      thisLevelManager->ChangeEndColorPositive();
      Game().OnBallsInCup();
    }
  }
  // A hazard leaves the ball count alone and is reported at once, however many balls have arrived.
  if (o->CompareTag(tags::Poison)) {
    RecordHazard("cup", *o);
    thisLevelManager->ChangeEndColorNegative();
    Game().OnHazardInCup();
  }
  if (o->CompareTag(tags::Lava)) {
    RecordHazard("cup", *o);
    thisLevelManager->ChangeEndColorNegative();
    Game().OnHazardInCup();
  }
}

void MenuCounterChecker::OnTriggerEnter2D(Collider2D* other) {
  // Once the shared flag is set, balls are ignored here and the counter stops rising.
  if (!other->gameObject()->CompareTag(tags::Balls) || BoardEvents::menuBallsCounted) return;
  counter = counter + 1;
  if (counter == balls) {
    Game().OnMenuBallsCounted();
    // Set after the call, so the flag still reads false when OnMenuBallsCounted begins.
    BoardEvents::menuBallsCounted = true;
  }
}

void ResetBallsCollider::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(tags::Balls)) return;
  other->gameObject()->transform.setPosition(restartPoint->transform.position());
}

}  // namespace pf
