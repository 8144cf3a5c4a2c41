#include "pieces/ball_counters.hpp"

#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "pieces/level_manager.hpp"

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
const Tag kBalls("Balls");
const Tag kPoison("Poision");
const Tag kLava("Lava");
GameManager& Game() { return RequireInstance(GameManager::Instance, "GameManager"); }
}  // namespace

void LevelStartCounter::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(kBalls)) return;
  counter = counter + 1;
  if (counter == Game().gameBalls) {
    thisLevelManager->ChangeStartColor();
    Game().DisableMenuPipes();
  }
}

void LevelCounterChecker::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag(kBalls)) {
    counter = counter + 1;
    if (counter == Game().gameBalls) {
      thisLevelManager->ChangeEndColorPositive();
      Game().LevelComplete();
    }
  }
  if (o->CompareTag(kPoison)) {
    thisLevelManager->ChangeEndColorNegative();
    Game().LevelFailed();
  }
  if (o->CompareTag(kLava)) {
    thisLevelManager->ChangeEndColorNegative();
    Game().LevelFailed();
  }
}

void MenuCounterChecker::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(kBalls) || GameManager::restartGame) return;
  counter = counter + 1;
  if (counter == balls) {
    Game().MoveCameraToNextLevel();
    GameManager::restartGame = true;
  }
}

void ResetBallsCollider::OnTriggerEnter2D(Collider2D* other) {
  if (!other->gameObject()->CompareTag(kBalls)) return;
  other->gameObject()->transform.setPosition(restartPoint->transform.position());
}

}  // namespace pf
