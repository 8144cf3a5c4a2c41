/*
 * Points a pulsing hand at one named pin on one level until that pin starts to move, then stores
 * that the tutorial is done. Update decides each frame whether the hand shows, and Target finds
 * the pin and remembers it for the board. One phase drives both the hand and the ripple, which
 * keeps them in step.
 */
#include "game/first_play_hand.hpp"

#include <cmath>

#include "engine/prefs/player_prefs.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"
#include "pieces/pin_script.hpp"

namespace pf {

PF_REGISTER_COMPONENT(FirstPlayHand, [](auto& t) {
  t.field("hand", &FirstPlayHand::hand);
  t.field("ripple", &FirstPlayHand::ripple);
  t.field("level", &FirstPlayHand::level);
  t.field("pin", &FirstPlayHand::pin);
  t.field("above", &FirstPlayHand::above);
});

namespace {
constexpr float kPulseHz = 1.4f;
constexpr float kPulse = 0.12f;  // scale swing
constexpr float kBob = 0.25f;    // world units the finger dips towards the pin
}  // namespace

bool FirstPlayHand::Shown() const { return hand && hand->activeSelf(); }

void FirstPlayHand::Show(bool on) {
  if (hand && hand->activeSelf() != on) hand->SetActive(on);
  if (ripple && ripple->activeSelf() != on) ripple->SetActive(on);
}

PinScript* FirstPlayHand::Target(GameObject& board) {
  // The search runs once per board, even when it finds nothing, so a board without the pin costs
  // no search each frame.
  if (board_ != &board) {
    board_ = &board;
    target_.reset();
    for (PinScript* p : board.GetComponentsInChildren<PinScript>(true)) {
      GameObject* o = p->gameObject();
      // The script may sit on the named object itself or on a direct child of it; deeper nesting
      // does not match.
      if (o->name() == pin || (o->parent() && o->parent()->name() == pin)) {
        target_.set(p);
        break;
      }
    }
  }
  return target_.get();
}

void FirstPlayHand::Update() {
  GameManager* gm = GameManager::Instance;
  GameObject* board = gm ? gm->_currentLevel.get() : nullptr;
  bool playing = board && gm->currentLevelNumber == level && gm->gameplayPanel && gm->gameplayPanel->activeInHierarchy();
  // Hiding is repeated on each such frame because the hand may still be up from the frame before.
  if (!playing || !hand || PlayerPrefs::GetInt(keys::TutorialDone) != 0) return Show(false);
  PinScript* p = Target(*board);
  if (!p) return Show(false);
  // The pin's own movement is the signal, and the stored flag then keeps the hand away on later
  // frames and in later sessions.
  if (p->startMovement) {
    PlayerPrefs::SetInt(keys::TutorialDone, 1);
    return Show(false);
  }
  Show(true);
  phase_ = std::fmod(phase_ + Time::unscaledDeltaTime * kPulseHz, 1.0f);
  float wave = 0.5f + 0.5f * std::sin(phase_ * 6.2831853f);
  GameObject* head = p->gameObject()->child("Head");
  Vec3 at = (head ? head : p->gameObject())->transform.position();
  // With the default 1.7 the hand stays 1.45 to 1.7 above the head. It is lowest and largest
  // together, at phase 0.25, where wave is 1.
  hand->transform.setPosition({at.x, at.y + above - kBob * wave, at.z});
  float s = 1.0f + kPulse * wave;
  hand->transform.localScale = {s, s, 1};
  if (ripple) {
    // Rings out from the head as the finger reaches its lowest (a quarter into the pulse), as a
    // tap would, and fades as it grows.
    float r = std::fmod(phase_ + 0.75f, 1.0f);
    ripple->transform.setPosition({at.x, at.y, at.z});
    // The ring grows from 0.7 to 1.6 while its alpha falls from 1 to 0, so its jump back to the
    // small size is not seen.
    float rs = 0.7f + 0.9f * r;
    ripple->transform.localScale = {rs, rs, 1};
    if (auto* sr = ripple->GetComponent<SpriteRenderer>()) sr->color.a = 1 - r;
  }
}

}  // namespace pf
