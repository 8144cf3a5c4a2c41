#include "pieces/heart_script.hpp"

#include <limits>

#include "engine/physics/physics.hpp"
#include "engine/core/instance.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "pieces/level_manager.hpp"
#include "services/kestrun_level_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(HeartScript, [](auto& t) {
  t.field("fillBar", &HeartScript::fillBar);
  t.field("bloodParticle", &HeartScript::bloodParticle);
  t.field("fillBarPosition", &HeartScript::fillBarPosition);
  t.op("ResetHeart", &HeartScript::ResetHeart);
});
PF_REGISTER_COMPONENT(HeartMaskScript, [](auto&) {});
PF_REGISTER_COMPONENT(PortalScript, [](auto& t) {
  t.field("targetPortal", &PortalScript::targetPortal);
  t.field("portalCollapse", &PortalScript::portalCollapse);
});

namespace {
const Tag kBalls("Balls");
const Tag kPoison("Poision");
const Tag kEndPortal("End Portal");

Vec3 MoveTowards3(Vec3 cur, Vec3 target, float maxStep) {
  Vec3 d = target - cur;
  float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (dist <= maxStep || dist == 0.0f) return target;
  return cur + d * (maxStep / dist);
}
}  // namespace

// ---- heart ----

void HeartScript::OnTriggerEnter2D(Collider2D* other) {
  GameObject* ball = other->gameObject();
  if (!ball->CompareTag(kBalls)) return;
  ball->SetActive(false);
  GameObject* fx = scene()->Instantiate(*bloodParticle, ball->transform.position());
  scene()->Destroy(fx, 0.5f);
  heartFillAmount += 1;
  KestrunLevelManager::ballsCounter += 1;
  // On a board of the main game the used-up ball can never reach the cup: the level is lost,
  // and the player is told so rather than left in front of a cup that cannot fill.
  for (GameObject* o = gameObject()->parent(); o; o = o->parent())
    if (o->GetComponent<LevelManager>()) {
      RequireInstance(GameManager::Instance, "GameManager").LevelFailed();
      break;
    }
}

void HeartScript::Update() {
  fillBarPosition = heartFillAmount / 100 - 1;
  Transform& bar = fillBar->transform;
  bar.localPosition = {bar.localPosition.x, fillBarPosition, 0};
  if (heartFillAmount >= 100 && !Kestrun::HeartFilled) Kestrun::HeartFilled = true;
}

void HeartScript::ResetHeart() { heartFillAmount = heartFillAmount > 50 ? 0 : 50; }

void HeartMaskScript::OnTriggerEnter2D(Collider2D* other) {
  GameObject* ball = other->gameObject();
  if (!ball->CompareTag(kBalls)) return;
  auto* sr = ball->GetComponent<SpriteRenderer>();
  if (!sr) throw std::runtime_error("ball '" + ball->path() + "' has no SpriteRenderer");
  sr->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
}

// ---- portal ----

void PortalScript::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag(kBalls)) {
    if (!targetPortal) {
      // No exit anywhere: the ball stays where it is rather than going nowhere.
      if (!warnedNoExit_) Log::Warning("portal '" + gameObject()->path() + "' has no exit; balls stay where they are");
      warnedNoExit_ = true;
    } else {
      o->transform.setPosition(targetPortal->transform.position());
      auto* rb = o->GetComponent<Rigidbody2D>();
      if (!rb) throw std::runtime_error("ball '" + o->path() + "' has no Rigidbody2D");
      rb->setVelocity({0, -1});
    }
  }
  if (o->CompareTag(kPoison)) {
    portalCollapse = true;
    auto* box = GetComponent<BoxCollider2D>();
    if (!box) throw std::runtime_error("portal '" + gameObject()->path() + "' has no BoxCollider2D");
    box->setEnabled(false);
    Kestrun::LevelFailed = true;
  }
}

void PortalScript::Update() {
  if (portalCollapse) {
    GameObject* body = gameObject()->parent();
    if (!body) throw std::runtime_error("portal '" + gameObject()->path() + "' has no parent to shrink");
    body->transform.localScale = MoveTowards3(body->transform.localScale, {0, 0, 0}, 10 * Time::deltaTime);
  }
  if (!targetPortal) {
    // While two boards overlap there may be two exits: take the nearest, the one on this board.
    Vec3 here = transform().position();
    GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (GameObject* exit : scene()->FindGameObjectsWithTag(kEndPortal)) {
      Vec3 d = exit->transform.position() - here;
      float dd = d.x * d.x + d.y * d.y;
      if (dd < bestD) {
        bestD = dd;
        best = exit;
      }
    }
    if (best) targetPortal = best;
  }
}

}  // namespace pf
