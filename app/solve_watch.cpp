#include "app/solve_watch.hpp"

#include <box2d/box2d.h>

#include "app/state_dump.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "pieces/bomb_script.hpp"
#include "pieces/level_start_counter.hpp"
#include "pieces/pin_script.hpp"
#include "pieces/tags.hpp"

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

bool MachineryIdle(const Scene& scene) {
  GameObject* board = BoardInPlay(scene);
  if (!board) return true;
  for (PinScript* pin : board->GetComponentsInChildren<PinScript>()) {
    if (!pin->startMovement || !pin->gameObject()->activeInHierarchy()) continue;
    Vec3 p = pin->transform().localPosition;
    if (p.x != pin->targetPosition.x || p.y != pin->targetPosition.y) return false;
  }
  // A lit bomb has yet to burst and to vanish (5 s after it was set off).
  for (BombScript* bomb : board->GetComponentsInChildren<BombScript>())
    if (bomb->gameObject()->activeInHierarchy() && bomb->bombExplosion && bomb->bombExplosion->activeSelf())
      return false;
  return true;
}

namespace {
// Balls, liquids, bombs, weights: whatever physics moves. Kinematic and static bodies are
// the board's own machinery (blades turn for ever).
// Rope links squeezed by a heap of balls quiver for ever and carry nothing anywhere.
// Only bodies in the physics world can be loose, so the world's list is walked rather than
// every component of the scene (the menu and the boards hold thousands).
template <class F>
void eachLooseBody(const Scene& scene, F&& fn) {
  // The cheap tests first: most bodies in the world are the boards' static walls.
  auto loose = [](Rigidbody2D* rb) {
    if (rb->bodyType() != RigidbodyType2D::Dynamic || !rb->simulated() || !rb->body()) return false;
    if (!rb->enabled() || !rb->gameObject()->activeInHierarchy()) return false;
    return !rb->gameObject()->CompareTag(tags::Link);
  };
  PhysicsSystem* physics = PhysicsSystem::Current();
  if (!physics || !physics->world()) {
    for (Rigidbody2D* rb : scene.FindObjectsOfType<Rigidbody2D>())
      if (loose(rb)) fn(rb);
    return;
  }
  for (b2Body* b = physics->world()->GetBodyList(); b; b = b->GetNext()) {
    // A body's Box2D type is its rigidbody's: the walls are told apart without reading those.
    if (b->GetType() != b2_dynamicBody) continue;
    auto* rec = reinterpret_cast<const PhysicsBody*>(b->GetUserData().pointer);
    if (rec && rec->rigidbody && rec->rigidbody->body() == b && loose(rec->rigidbody)) fn(rec->rigidbody);
  }
}
}  // namespace

void BoardWatch::watchBoard(GameObject* board) {
  board_.set(board);
  watching_ = board != nullptr;
  pins_.clear();
  bombs_.clear();
  start_.reset();
  if (!board) return;
  // Inactive pieces too: one switched on later is still this board's.
  for (PinScript* pin : board->GetComponentsInChildren<PinScript>(true)) pins_.emplace_back(pin);
  for (BombScript* bomb : board->GetComponentsInChildren<BombScript>(true)) bombs_.emplace_back(bomb);
  start_.set(board->GetComponentInChildren<LevelStartCounter>());
}

bool BoardWatch::startFilled() const {
  LevelStartCounter* start = start_.get();
  return start && GameManager::Instance && start->counter >= GameManager::Instance->gameBalls;
}

bool BoardWatch::machineryIdle() const {
  for (const auto& link : pins_) {
    PinScript* pin = link.get();
    if (!pin || !pin->startMovement || !pin->gameObject()->activeInHierarchy()) continue;
    Vec3 p = pin->transform().localPosition;
    if (p.x != pin->targetPosition.x || p.y != pin->targetPosition.y) return false;
  }
  for (const auto& link : bombs_) {
    BombScript* bomb = link.get();
    if (bomb && bomb->gameObject()->activeInHierarchy() && bomb->bombExplosion &&
        bomb->bombExplosion->activeSelf())
      return false;
  }
  return true;
}

bool BoardWatch::Check(const Scene& scene) {
  GameObject* board = BoardInPlay(scene);
  if (board != board_.get() || (watching_ && !board)) watchBoard(board);
  if (condition_ == BoardCondition::Started) return board && startFilled();
  bool idle = !board || machineryIdle();
  // Two ways to be at rest: every body slow (the usual case), or every body where it was
  // kSettledFrames ago (a ball squeezed against a hanging door quivers, fast, in place).
  bool slow = idle, still = idle;
  size_t seen = 0;
  eachLooseBody(scene, [&](Rigidbody2D* rb) {
    Vec2 v = rb->velocity(), p = rb->position();
    if (rb->IsAwake() && v.x * v.x + v.y * v.y > kRestSpeed * kRestSpeed) slow = false;
    // The world's list keeps its order while no body comes or goes; a body put back into
    // the world (switched off and on) moves to its front and is looked for.
    if (!still) {
      ++seen;
      return;
    }
    const Start* at = seen < windowStart_.size() && windowStart_[seen].body == rb ? &windowStart_[seen] : nullptr;
    if (!at)
      for (const Start& s : windowStart_)
        if (s.body == rb) at = &s;
    ++seen;
    if (!at) {
      still = false;
      return;
    }
    float dx = p.x - at->x, dy = p.y - at->y;
    if (dx * dx + dy * dy > kRestDistance * kRestDistance) still = false;
  });
  if (seen != windowStart_.size()) still = false;  // bodies came or went
  // Counted in frames of the game's own clock, so that a board settles as long at every frame step.
  const int frames = Time::gameFrameSteps;
  slowFrames_ = slow ? slowFrames_ + frames : 0;
  if (still) {
    quietFrames_ += frames;
  } else {
    quietFrames_ = 0;
    windowStart_.clear();
    eachLooseBody(scene, [&](Rigidbody2D* rb) { windowStart_.push_back({rb, rb->position().x, rb->position().y}); });
  }
  return slowFrames_ >= kSettledFrames || quietFrames_ >= kSettledFrames;
}

}  // namespace pf::app
