#include "pieces/bomb_script.hpp"

#include "engine/core/instance.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BombScript, [](auto& t) {
  t.field("bombExplosion", &BombScript::bombExplosion);
  t.field("bombSprite", &BombScript::bombSprite);
  t.field("thisBombBalls", &BombScript::thisBombBalls);
  t.field("ballsExplosionPartile", &BombScript::ballsExplosionPartile);
});
PF_REGISTER_COMPONENT(BombBalls, [](auto& t) {
  t.field("balls", &BombBalls::balls);
  t.field("counter", &BombBalls::counter);
});

// ---- bomb ----

void BombScript::OnCollisionEnter2D(const Collision2D& collision) {
  LoggedAndRaised("BombScript.OnCollisionEnter2D", [&] {
    GameObject* other = collision.gameObject;
    if (!other->CompareTag(tags::IceBar) && !other->CompareTag(tags::Balls)) return;
    bombExplosion->SetActive(true);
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
  if (!slots.empty() && slots[0]) {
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

// ---- blast area ----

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
    for (int k = i; k + 1 < n; ++k) balls[static_cast<size_t>(k)] = balls[static_cast<size_t>(k) + 1];
    balls[static_cast<size_t>(n) - 1].reset();
    counter = counter - 1;
    return;
  }
}

}  // namespace pf
