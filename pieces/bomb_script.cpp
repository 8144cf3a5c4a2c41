#include "pieces/bomb_script.hpp"

#include "engine/core/instance.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"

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
PF_REGISTER_COMPONENT(IceBarScript, [](auto& t) {
  t.field("tiles", &IceBarScript::tiles);
  t.field("bombExplosionParticles", &IceBarScript::bombExplosionParticles);
  t.field("thisCollider", &IceBarScript::thisCollider);
  t.op("ExplodeInRange", &IceBarScript::ExplodeInRange);
});

namespace {
const Tag kBalls("Balls");
const Tag kIceBar("IceBar");
const Tag kBomb("Bomb");
}  // namespace

// ---- bomb ----

void BombScript::OnCollisionEnter2D(const Collision2D& collision) {
  try {
    GameObject* other = collision.gameObject;
    if (!other->CompareTag(kIceBar) && !other->CompareTag(kBalls)) return;
    bombExplosion->SetActive(true);
    scene()->Destroy(gameObject(), 5);
    StartCoroutine("Explode", Explode());
  } catch (const std::exception& e) {
    Log::Error(std::string("BombScript.OnCollisionEnter2D: ") + e.what());
    throw;
  }
}

Sequence BombScript::Explode() {
  co_await Wait(2);
  bombSprite->SetActive(false);
  BombBalls& area = *thisBombBalls;
  // A copy: balls switched off here may leave the area's list while we walk it.
  std::vector<Link<GameObject>> slots = area.balls;
  if (!slots.empty() && slots[0]) {
    for (const Link<GameObject>& slot : slots) {
      RequireInstance(GameManager::Instance, "GameManager").LevelFailed();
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
  if (o->CompareTag(kBalls)) {
    // More balls than slots: the area grows, so that the blast still finds every one.
    if (counter >= static_cast<int>(balls.size())) balls.resize(static_cast<size_t>(counter) + 1);
    balls[static_cast<size_t>(counter)] = o;
    counter = counter + 1;
  }
  if (o->CompareTag(kIceBar)) {
    IceBarScript* bar = o->GetComponent<IceBarScript>();
    if (!bar) throw std::runtime_error("ice bar '" + o->path() + "' has no IceBarScript");
    iceBar = bar;
  }
}

void BombBalls::OnTriggerExit2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (!o->CompareTag(kBalls)) return;
  int n = std::min(counter, static_cast<int>(balls.size()));
  for (int i = 0; i < n; ++i) {
    if (balls[static_cast<size_t>(i)].get() != o) continue;
    for (int k = i; k + 1 < n; ++k) balls[static_cast<size_t>(k)] = balls[static_cast<size_t>(k) + 1];
    balls[static_cast<size_t>(n) - 1].reset();
    counter = counter - 1;
    return;
  }
}

// ---- ice bar ----

void IceBarScript::OnCollisionEnter2D(const Collision2D& collision) {
  if (collision.gameObject->CompareTag(kBomb)) StartCoroutine("ExplodeByBomb", ExplodeByBomb());
}

Sequence IceBarScript::ExplodeByBomb() {
  co_await Wait(1.8f);
  ExplodeInRange();
}

void IceBarScript::ExplodeInRange() {
  bombExplosionParticles->SetActive(true);
  thisCollider->setEnabled(false);
  for (const Link<GameObject>& tile : tiles) tile->SetActive(false);
}

void IceBarScript::OnApplicationPause(bool paused) {
  if (paused) StopAllCoroutines();
}

}  // namespace pf
