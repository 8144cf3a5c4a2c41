#include "game/stuck_hint.hpp"

#include <algorithm>

#include <box2d/box2d.h>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "pieces/board_events.hpp"
#include "pieces/bomb_script.hpp"
#include "pieces/level_counter_checker.hpp"
#include "pieces/level_start_counter.hpp"
#include "pieces/pin_script.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(StuckHint, [](auto& t) {
  t.field("hintPanel", &StuckHint::hintPanel);
  t.field("sound", &StuckHint::sound);
  t.field("restSeconds", &StuckHint::restSeconds);
  t.field("reach", &StuckHint::reach);
  t.field("stillSeconds", &StuckHint::stillSeconds);
  t.op("Retry", &StuckHint::Retry);
  t.op("Hide", &StuckHint::Hide);
});

namespace {

// A ball resting on a body that hangs from joints keeps about g x dt of speed from each step.
constexpr float kRestSpeed = 0.3f;      // world units per second
constexpr float kRestDistance = 0.1f;   // a quivering body that stays within this is at rest
constexpr float kStillWindow = 0.5f;    // seconds over which that distance is measured

Bounds2D Grown(Bounds2D b, float by) { return {{b.min.x - by, b.min.y - by}, {b.max.x + by, b.max.y + by}}; }
bool Meet(const Bounds2D& a, const Bounds2D& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
}

bool Loose(const Rigidbody2D* rb) {
  return rb && rb->enabled() && rb->gameObject()->activeInHierarchy() && !rb->gameObject()->CompareTag(tags::Link) &&
         rb->bodyType() == RigidbodyType2D::Dynamic && rb->simulated() && rb->body();
}

// Every loose body's collider boxes that meet `area`.
bool AnyLooseBodyIn(const Scene& scene, const Bounds2D& area) {
  for (Collider2D* c : scene.FindObjectsOfType<Collider2D>()) {
    if (c->isTrigger() || !c->isActiveAndEnabled()) continue;
    if (!Loose(c->attachedRigidbody())) continue;
    if (Meet(c->bounds(), area)) return true;
  }
  return false;
}
}  // namespace

namespace {
// Whether a loose body presses on `pin`: a touching contact between them that the last step
// had to push apart (a body resting on the pin, or leaning on it).
constexpr float kBearingImpulse = 1e-4f;
bool SomethingBearsOn(const Collider2D& pin) {
  b2Body* body = pin.body();
  if (!body) return false;
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
    b2Contact* contact = e->contact;
    if (!contact->IsTouching() || !contact->IsEnabled()) continue;
    b2Fixture* ours = contact->GetFixtureA();
    b2Fixture* theirs = contact->GetFixtureB();
    if (reinterpret_cast<const Collider2D*>(theirs->GetUserData().pointer) == &pin) std::swap(ours, theirs);
    if (reinterpret_cast<const Collider2D*>(ours->GetUserData().pointer) != &pin) continue;
    auto* other = reinterpret_cast<Collider2D*>(theirs->GetUserData().pointer);
    if (!other || other->isTrigger() || !Loose(other->attachedRigidbody())) continue;
    const b2Manifold* m = contact->GetManifold();
    for (int i = 0; i < m->pointCount; ++i)
      if (m->points[i].normalImpulse > kBearingImpulse) return true;
  }
  return false;
}

bool CanMove(GameObject& board, float reach, bool onlyHeld) {
  const Scene& scene = *board.scene();
  // An untapped pin that holds something back.
  for (PinScript* pin : board.GetComponentsInChildren<PinScript>()) {
    if (pin->startMovement) continue;
    for (Collider2D* c : pin->gameObject()->GetComponentsInChildren<Collider2D>()) {
      if (!c->gameObject()->CompareTag(tags::Pin) || c->isTrigger()) continue;
      if (onlyHeld ? SomethingBearsOn(*c) : AnyLooseBodyIn(scene, Grown(c->bounds(), reach))) return true;
    }
  }
  // A turning pipe with something inside or on it.
  for (Collider2D* handle : board.GetComponentsInChildren<Collider2D>()) {
    if (!handle->gameObject()->CompareTag(tags::RotationPipe)) continue;
    GameObject* pipe = handle->gameObject()->parent() ? handle->gameObject()->parent() : handle->gameObject();
    for (Collider2D* c : pipe->GetComponentsInChildren<Collider2D>())
      if (AnyLooseBodyIn(scene, Grown(c->bounds(), reach))) return true;
  }
  // A rope still hanging: cutting it drops its load.
  for (HingeJoint2D* joint : board.GetComponentsInChildren<HingeJoint2D>())
    if (joint->gameObject()->CompareTag(tags::Link) && joint->enabled()) return true;
  return false;
}
}  // namespace

bool StuckHint::PlayerCanMove(GameObject& board, float reach) { return CanMove(board, reach, false); }
bool StuckHint::PlayerCanMoveSomethingHeld(GameObject& board, float reach) { return CanMove(board, reach, true); }

void StuckHint::Awake() { BoardEvents::ListenBallInCup(*this, *this); }
void StuckHint::OnDestroy() { BoardEvents::StopListeningBallInCup(*this, *this); }

void StuckHint::OnBallInCup(const LevelCounterChecker& cup) {
  if (&cup == end_.get()) inCup_ = cup.counter;  // a board left behind may still count
}

GameObject* StuckHint::BoardInPlay() const {
  GameManager* gm = GameManager::Instance;
  if (!gm || !gm->_currentLevel) return nullptr;
  if (!gm->gameplayPanel || !gm->gameplayPanel->activeInHierarchy()) return nullptr;
  if ((gm->levelFailedPanel && gm->levelFailedPanel->activeInHierarchy()) ||
      (gm->levelCompletedPanel && gm->levelCompletedPanel->activeInHierarchy()) || gm->_levelFailedOnce)
    return nullptr;
  return gm->_currentLevel.get();
}

void StuckHint::Watch(GameObject* board) {
  watched_ = board;
  rested_ = still_ = 0;
  judged_ = false;
  bodies_.clear();
  pins_.clear();
  start_.reset();
  end_.reset();
  firstBall_ = nullptr;
  ballAnchors_.clear();
  ballsStill_ = 0;
  judgedStill_ = false;
  if (!board) return;
  GameManager& gm = *GameManager::Instance;
  for (auto& b : gm._balls)
    if (GameObject* o = b.get())
      if (auto* rb = o->GetComponent<Rigidbody2D>()) bodies_.push_back({Link<Rigidbody2D>(rb), {}});
  firstBall_ = gm._balls.empty() ? nullptr : gm._balls.front().get();
  ballAnchors_.assign(gm._balls.size(), Vec2{1e9f, 1e9f});
  for (Rigidbody2D* rb : board->GetComponentsInChildren<Rigidbody2D>(true))
    if (rb->bodyType() == RigidbodyType2D::Dynamic && !rb->gameObject()->CompareTag(tags::Link) &&
        !rb->gameObject()->CompareTag(tags::Balls))
      bodies_.push_back({Link<Rigidbody2D>(rb), {}});
  for (PinScript* p : board->GetComponentsInChildren<PinScript>(true)) pins_.emplace_back(p);
  start_.set(board->GetComponentInChildren<LevelStartCounter>());
  end_.set(board->GetComponentInChildren<LevelCounterChecker>());
  inCup_ = end_ ? end_->counter : 0;
}

bool StuckHint::MachineryIdle() const {
  for (auto& l : pins_) {
    PinScript* pin = l.get();
    if (!pin || !pin->startMovement || !pin->gameObject()->activeInHierarchy()) continue;
    Vec3 p = pin->transform().localPosition;
    if (p.x != pin->targetPosition.x || p.y != pin->targetPosition.y) return false;
  }
  return true;
}

// Every loose body slow, or (a squeezed ball quivers fast in place) none has left its spot.
bool StuckHint::Resting() {
  bool slow = true, still = true;
  for (auto& b : bodies_) {
    Rigidbody2D* rb = b.rb.get();
    if (!Loose(rb)) continue;
    Vec2 v = rb->velocity(), p = rb->position();
    if (rb->IsAwake() && v.x * v.x + v.y * v.y > kRestSpeed * kRestSpeed) slow = false;
    Vec2 d = p - b.anchor;
    if (d.x * d.x + d.y * d.y > kRestDistance * kRestDistance) still = false;
  }
  still_ = still ? still_ + Time::deltaTime : 0;
  if (!still || still_ >= kStillWindow) {
    if (!still) still_ = 0;
    for (auto& b : bodies_)
      if (Rigidbody2D* rb = b.rb.get()) b.anchor = rb->position();
  }
  return slow || still;
}

// No ball of the set has left its spot (by more than the rest distance) this frame.
bool StuckHint::BallsStill() {
  GameManager& gm = *GameManager::Instance;
  bool still = gm._balls.size() == ballAnchors_.size();
  for (size_t i = 0; still && i < gm._balls.size(); ++i) {
    GameObject* ball = gm._balls[i].get();
    if (!ball || !ball->activeInHierarchy()) continue;
    Vec3 p = ball->transform.position();
    Vec2 d = Vec2{p.x, p.y} - ballAnchors_[i];
    if (d.x * d.x + d.y * d.y > kRestDistance * kRestDistance) still = false;
  }
  if (!still)
    for (size_t i = 0; i < gm._balls.size() && i < ballAnchors_.size(); ++i)
      if (GameObject* ball = gm._balls[i].get()) ballAnchors_[i] = {ball->transform.position().x, ball->transform.position().y};
  return still;
}

void StuckHint::Update() {
  if (hintPanel && hintPanel->activeSelf()) {
    // Gone with the board, an outcome or the menu.
    if (BoardInPlay() != watched_ || !watched_) Hide();
    return;
  }
  GameObject* board = BoardInPlay();
  GameManager* gm = GameManager::Instance;
  if (board != watched_ || (gm && (gm->_balls.empty() ? nullptr : gm->_balls.front().get()) != firstBall_))
    Watch(board);
  if (!board || Time::deltaTime <= 0) return;
  // Only once the whole set has poured in, and not while the cup is finishing the level.
  if (!start_ || start_->counter < gm->gameBalls) return;
  if (inCup_ >= gm->gameBalls) return;
  // The fallback: the balls have stood still since the last action for long enough, whatever
  // else on the board still quivers.
  bool idle = MachineryIdle();
  if (idle && BallsStill()) {
    ballsStill_ += Time::deltaTime;
    if (!judgedStill_ && ballsStill_ >= stillSeconds) {
      judgedStill_ = true;
      if (!PlayerCanMoveSomethingHeld(*board, reach) && hintPanel) {
        ShowHint();
        return;
      }
    }
  } else {
    ballsStill_ = 0;
    judgedStill_ = false;
  }
  if (!idle || !Resting()) {
    rested_ = 0;
    judged_ = false;
    return;
  }
  rested_ += Time::deltaTime;
  if (judged_ || rested_ < restSeconds) return;
  judged_ = true;
  // At rest the contacts say what bears on each pin: judged at once, a grazed pin no longer
  // keeps the hint waiting for the fallback.
  if (!PlayerCanMoveSomethingHeld(*board, reach) && hintPanel) ShowHint();
}

void StuckHint::ShowHint() {
  if (hintPanel->activeSelf()) return;
  hintPanel->SetActive(true);
  if (sound) sound->Play();
}

void StuckHint::Hide() {
  if (hintPanel) hintPanel->SetActive(false);
  rested_ = 0;
  judged_ = false;
  ballsStill_ = 0;
  judgedStill_ = false;
}

void StuckHint::Retry() {
  Hide();
  RequireInstance(GameManager::Instance, "GameManager").RestartLevel();
  Watch(nullptr);
}

}  // namespace pf
