/*
 * Shatters an ice bar in one of two ways: touching a bomb starts a short wait before
 * ExplodeInRange, while a bomb's blast calls it directly on the bar its area recorded.
 */
#include "pieces/ice_bar_script.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(IceBarScript, [](auto& t) {
  t.field("tiles", &IceBarScript::tiles);
  t.field("bombExplosionParticles", &IceBarScript::bombExplosionParticles);
  t.field("thisCollider", &IceBarScript::thisCollider);
  t.op("ExplodeInRange", &IceBarScript::ExplodeInRange);
});

void IceBarScript::OnCollisionEnter2D(const Collision2D& collision) {
  if (collision.gameObject->CompareTag(tags::Bomb)) StartCoroutine("ExplodeByBomb", ExplodeByBomb());
}

Sequence IceBarScript::ExplodeByBomb() {
  // Just under the bomb's 2 s fuse: when one contact starts both, the bar breaks about 0.2 s
  // before the blast.
  co_await Wait(1.8f);
  ExplodeInRange();
}

void IceBarScript::ExplodeInRange() {
  // Both ways can reach the same bar; a second call only sets the same states again.
  bombExplosionParticles->SetActive(true);
  thisCollider->setEnabled(false);
  for (const Link<GameObject>& tile : tiles) tile->SetActive(false);
}

void IceBarScript::OnApplicationPause(bool paused) {
  if (paused) StopAllCoroutines();
}

}  // namespace pf
