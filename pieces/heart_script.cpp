#include "pieces/heart_script.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/hazard_record.hpp"
#include "pieces/kestrun.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(HeartScript, [](auto& t) {
  t.field("fillBar", &HeartScript::fillBar);
  t.field("bloodParticle", &HeartScript::bloodParticle);
  t.field("fillBarPosition", &HeartScript::fillBarPosition);
  t.op("ResetHeart", &HeartScript::ResetHeart);
});

void HeartScript::OnTriggerEnter2D(Collider2D* other) {
  GameObject* ball = other->gameObject();
  if (!ball->CompareTag(tags::Balls)) return;
  ball->SetActive(false);
  GameObject* fx = scene()->Instantiate(*bloodParticle, ball->transform.position());
  scene()->Destroy(fx, 0.5f);
  heartFillAmount += 1;
  Kestrun::ballsCounter += 1;
  // On a board of the main game the used-up ball can never reach the cup: the level is lost,
  // and the player is told so rather than left in front of a cup that cannot fill.
  for (GameObject* o = gameObject()->parent(); o; o = o->parent())
    if (o->GetComponent<LevelManager>()) {
      RecordHazard("heart", *gameObject());
      BoardEvents::Require().OnBallDied();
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

}  // namespace pf
