/*
 * Counts ball-tagged colliders entering the trigger, and at the full ball set tints the start pipe
 * and tells BoardEvents.
 */
#include "pieces/level_start_counter.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(LevelStartCounter, [](auto& t) {
  t.field("counter", &LevelStartCounter::counter);
  t.field("thisLevelManager", &LevelStartCounter::thisLevelManager);
});

void LevelStartCounter::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(tags::Balls)) return;
  counter = counter + 1;
  // Equality rather than >= makes this act once: with a set of 5, a sixth entry does nothing.
  if (counter == BoardEvents::Require().BallSetSize()) {
    thisLevelManager->ChangeStartColor();
    BoardEvents::Require().OnBallsEnteredBoard();
  }
}

}  // namespace pf
