/*
 * Polls the shared failure record each frame and, at the first new failure on the board in play,
 * puts a pulsing mark there and the cause into the message. A failure is noticed by its count
 * differing from the last one seen. Reset ties this state to one board: when the board in play
 * changes, it hides the mark and brings the default text back.
 */
#include "game/fail_mark.hpp"

#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "pieces/hazard_record.hpp"

namespace pf {

PF_REGISTER_COMPONENT(FailMark, [](auto& t) {
  t.field("mark", &FailMark::mark);
  t.field("message", &FailMark::message);
  t.field("cupSound", &FailMark::cupSound);
});

namespace {
constexpr float kMarkPulseHz = 2.2f;
constexpr float kMarkPulse = 0.18f;  // scale swing
}  // namespace

// Gives null for None and for a number outside the enum; Update then leaves the text as it stands.
const char* FailMark::MessageFor(int cause) {
  switch (static_cast<FailCause>(cause)) {
    case FailCause::Spikes: return "A ball hit the spikes!";
    case FailCause::Blade: return "A ball hit the blade!";
    case FailCause::Poison: return "A ball touched poison!";
    case FailCause::Acid: return "A ball fell into acid!";
    case FailCause::Lava: return "A ball melted in lava!";
    case FailCause::Blast: return "The bomb blew up a ball!";
    case FailCause::PoisonInCup: return "Poison got into the cup!";
    case FailCause::LavaInCup: return "Lava got into the cup!";
    case FailCause::Heart: return "A ball went into the heart!";
    case FailCause::None: break;
  }
  return nullptr;
}

bool FailMark::Shown() const { return shown_; }

void FailMark::Reset(const GameObject* board) {
  board_ = board;
  // Failures counted up to now belong to the time before this board, so they must not mark it.
  seen_ = LastFail::count;
  shown_ = false;
  if (mark && mark->activeSelf()) mark->SetActive(false);
  ui::Text* text = message ? message->GetComponent<ui::Text>() : nullptr;
  // Without the haveDefault_ test, a reset before the text was captured would wipe the panel's own
  // wording.
  if (text && haveDefault_ && text->text != defaultMessage_) text->text = defaultMessage_;
}

void FailMark::Update() {
  ui::Text* text = message ? message->GetComponent<ui::Text>() : nullptr;
  // Captured before a cause can overwrite it, since Reset needs the original wording.
  if (text && !haveDefault_) {
    defaultMessage_ = text->text;
    haveDefault_ = true;
  }
  GameManager* gm = GameManager::Instance;
  GameObject* board = gm ? gm->_currentLevel.get() : nullptr;
  if (board != board_) Reset(board);
  if (!board) return;
  // Once shown_ is set, later failures on the same board change neither the mark's place nor the
  // message.
  if (!shown_ && LastFail::count != seen_) {
    seen_ = LastFail::count;
    shown_ = true;
    phase_ = 0;
    at_ = {LastFail::x, LastFail::y, 0};
    if (mark) mark->SetActive(true);
    if (text)
      if (const char* m = MessageFor(LastFail::cause)) text->text = m;
    FailCause c = static_cast<FailCause>(LastFail::cause.get());
    if (cupSound && (c == FailCause::PoisonInCup || c == FailCause::LavaInCup || c == FailCause::Lava))
      cupSound->Play();
  }
  if (!shown_ || !mark) return;
  // Unscaled time keeps the ring pulsing while the game is paused with a time scale of 0.
  phase_ = std::fmod(phase_ + Time::unscaledDeltaTime * kMarkPulseHz, 1.0f);
  // The sine is mapped to 0 to 1, so the mark never shrinks below its normal size: phase 0.25
  // gives 1.18, phase 0.75 gives 1.
  float s = 1.0f + kMarkPulse * (0.5f + 0.5f * std::sin(phase_ * 6.2831853f));
  mark->transform.setPosition({at_.x, at_.y, mark->transform.position().z});
  mark->transform.localScale = {s, s, 1};
}

}  // namespace pf
