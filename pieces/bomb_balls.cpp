/*
 * Keeps the list of balls near a bomb current from trigger events: an entering ball goes into the
 * slot at counter, and a leaving one is taken out with the later ones closing the gap. The balls
 * thus stay packed from slot 0, which BombScript relies on when it looks at that slot alone.
 */
#include "pieces/bomb_balls.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/physics/physics.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BombBalls, [](auto& t) {
  t.field("balls", &BombBalls::balls);
  t.field("counter", &BombBalls::counter);
});

void BombBalls::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag(tags::Balls)) {
    // More balls than slots: the area grows, so that the blast still finds every one.
    if (counter >= static_cast<int>(balls.size())) balls.resize(static_cast<size_t>(counter) + 1);
    balls[static_cast<size_t>(counter)] = o;
    counter = counter + 1;
  }
  if (o->CompareTag(tags::IceBar)) {
    IceBarScript* bar = o->GetComponent<IceBarScript>();
    if (!bar) throw std::runtime_error("ice bar '" + o->path() + "' has no IceBarScript");
    iceBar = bar;
  }
}

void BombBalls::OnTriggerExit2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag(tags::Balls)) return;
  int n = std::min(counter, static_cast<int>(balls.size()));
  for (int i = 0; i < n; ++i) {
    if (balls[static_cast<size_t>(i)].get() != o) continue;
    // With A, B, C stored and B leaving, C moves to slot 1, slot 2 is emptied and counter drops to
    // 2.
    for (int k = i; k + 1 < n; ++k) balls[static_cast<size_t>(k)] = balls[static_cast<size_t>(k) + 1];
    balls[static_cast<size_t>(n) - 1].reset();
    counter = counter - 1;
    return;
  }
}

}  // namespace pf
