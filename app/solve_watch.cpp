#include "app/solve_watch.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/state_dump.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "pieces/ball_counters.hpp"
#include "pieces/bomb_script.hpp"
#include "pieces/pin_script.hpp"

namespace pf::app {

std::optional<BoardCondition> BoardConditionNamed(const std::string& name) {
  if (name == "started") return BoardCondition::Started;
  if (name == "settled") return BoardCondition::Settled;
  return std::nullopt;
}

const char* BoardConditionName(BoardCondition c) { return c == BoardCondition::Started ? "started" : "settled"; }

bool StartFilled(const Scene& scene) {
  GameObject* board = BoardInPlay(scene);
  if (!board || !GameManager::Instance) return false;
  auto* start = board->GetComponentInChildren<LevelStartCounter>();
  return start && start->counter >= GameManager::Instance->gameBalls;
}

bool BoardAtRest(const Scene& scene) {
  if (GameObject* board = BoardInPlay(scene)) {
    for (PinScript* pin : board->GetComponentsInChildren<PinScript>()) {
      if (!pin->startMovement || !pin->gameObject()->activeInHierarchy()) continue;
      Vec3 p = pin->transform().localPosition;
      if (p.x != pin->targetPosition.x || p.y != pin->targetPosition.y) return false;
    }
    // A lit bomb has yet to burst and to vanish (5 s after it was set off).
    for (BombScript* bomb : board->GetComponentsInChildren<BombScript>())
      if (bomb->gameObject()->activeInHierarchy() && bomb->bombExplosion && bomb->bombExplosion->activeSelf())
        return false;
  }
  // Balls, liquids, bombs, weights: whatever physics moves. Kinematic and static bodies are
  // the board's own machinery (blades turn for ever).
  for (Rigidbody2D* rb : scene.FindObjectsOfType<Rigidbody2D>()) {
    if (!rb->enabled() || !rb->gameObject()->activeInHierarchy()) continue;
    if (rb->bodyType() != RigidbodyType2D::Dynamic || !rb->simulated() || !rb->body()) continue;
    if (!rb->IsAwake()) continue;
    Vec2 v = rb->velocity();
    if (v.x * v.x + v.y * v.y > BoardWatch::kRestSpeed * BoardWatch::kRestSpeed) {
      if (std::getenv("PINFLOW_DEBUG_REST"))
        std::fprintf(stderr, "moving: %s %.3f %.3f at %.2f %.2f\n", rb->gameObject()->path().c_str(), v.x, v.y, rb->position().x, rb->position().y);
      return false;
    }
  }
  return true;
}

bool BoardWatch::Check(const Scene& scene) {
  if (condition_ == BoardCondition::Started) return StartFilled(scene);
  quietFrames_ = BoardAtRest(scene) ? quietFrames_ + 1 : 0;
  return quietFrames_ >= kSettledFrames;
}

}  // namespace pf::app
