/*
 * Counts ball-tagged colliders entering the trigger and reports to BoardEvents when the count
 * reaches balls.
 */
#include "pieces/menu_counter_checker.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(MenuCounterChecker, [](auto& t) {
  t.field("balls", &MenuCounterChecker::balls);
  t.field("counter", &MenuCounterChecker::counter);
});

void MenuCounterChecker::OnTriggerEnter2D(Collider2D* other) {
  // The flag belongs to BoardEvents, so another copy of this component also stops counting once it
  // is set.
  if (!other->gameObject()->CompareTag(tags::Balls) || BoardEvents::menuBallsCounted) return;
  counter = counter + 1;
  if (counter == balls) {
    BoardEvents::Require().OnMenuBallsCounted();
    BoardEvents::menuBallsCounted = true;
  }
}

}  // namespace pf
