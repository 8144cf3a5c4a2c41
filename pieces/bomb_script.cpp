/*
 * Takes a bomb from first contact to blast. A touch by a ball or an ice bar sets lit_, shows the
 * explosion object and starts Explode, which waits out the fuse, then bursts the balls BombBalls
 * has gathered and shatters the ice bar it recorded.
 */
#include "pieces/bomb_script.hpp"

#include <vector>

#include "engine/core/instance.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/bomb_balls.hpp"
#include "pieces/hazard_record.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BombScript, [](auto& t) {
  t.field("bombExplosion", &BombScript::bombExplosion);
  t.field("bombSprite", &BombScript::bombSprite);
  t.field("thisBombBalls", &BombScript::thisBombBalls);
  t.field("ballsExplosionPartile", &BombScript::ballsExplosionPartile);
});

void BombScript::OnCollisionEnter2D(const Collision2D& collision) {
  LoggedAndRaised("BombScript.OnCollisionEnter2D", [&] {
    GameObject* other = collision.gameObject;
    if (lit_ || (!other->CompareTag(tags::IceBar) && !other->CompareTag(tags::Balls))) return;
    lit_ = true;
    bombExplosion->SetActive(true);
    // Five seconds outlast the 2 s fuse, which leaves the explosion about 3 s to show.
    scene()->Destroy(gameObject(), 5);
    StartCoroutine("Explode", Explode());
  });
}

Sequence BombScript::Explode() {
  co_await Wait(kFuseSeconds);
  bombSprite->SetActive(false);
  BombBalls& area = *thisBombBalls;
  // A copy: balls switched off here may leave the area's list while we walk it.
  std::vector<Link<GameObject>> slots = area.balls;
  // Balls are packed from slot 0, so an empty first slot means the blast caught none and no hazard
  // is recorded.
  if (!slots.empty() && slots[0]) {
    RecordHazard("blast", *gameObject());
    for (const Link<GameObject>& slot : slots) {
      BoardEvents::Require().OnBallDied();
      if (!slot) continue;
      GameObject* ball = slot.get();
      ball->SetActive(false);
      GameObject* fx = scene()->Instantiate(*ballsExplosionPartile, ball->transform.position());
      scene()->Destroy(fx, 2);
    }
  }
  if (area.iceBar) area.iceBar->ExplodeInRange();
}

void BombScript::OnApplicationPause(bool paused) {
  if (paused) StopAllCoroutines();
}

}  // namespace pf
