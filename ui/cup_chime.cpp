/*
 * Plays a chime whose pitch rises with the number of balls in the current level's cup. Ball events
 * are only handed to cup_; LateUpdate reads the count once a frame and compares it with heard_.
 */
#include "ui/cup_chime.hpp"

#include <algorithm>

#include "engine/audio/audio_source.hpp"
#include "game/game_manager.hpp"
#include "pieces/board_events.hpp"
#include "pieces/level_counter_checker.hpp"

namespace pf {

PF_REGISTER_COMPONENT(CupChime, [](auto& t) {
  t.field("source", &CupChime::source);
  t.field("firstPitch", &CupChime::firstPitch);
  t.field("lastPitch", &CupChime::lastPitch);
  t.field("minInterval", &CupChime::minInterval);
});

void CupChime::Awake() { BoardEvents::ListenBallInCup(*this, *this); }
void CupChime::OnDestroy() { BoardEvents::StopListeningBallInCup(*this, *this); }

void CupChime::OnBallInCup(const LevelCounterChecker& cup) { cup_.Heard(cup); }

void CupChime::LateUpdate() {
  GameManager* gm = GameManager::Instance;
  if (!gm || !source) return;
  GameObject* board = gm->_currentLevel.get();
  if (!board || board->isDestroyed()) return;
  if (cup_.Follow(board)) {
    heard_ = cup_.count();  // what a new board's cup holds already is not heard
    return;
  }
  if (!cup_.cup()) return;
  const int count = cup_.count();
  // Following the count down lets a ball that comes in again be heard.
  if (count <= heard_) {
    heard_ = count;
    return;
  }
  const double now = Time::unscaledTimeD;
  // heard_ stays as it was, so the waiting balls still count as new in a later frame.
  if (last_ >= 0 && now - last_ < minInterval && now >= last_) return;  // heard with the next
  const int total = std::max(gm->gameBalls, 1);
  // With 20 balls, count 1 gives k = 0 and count 20 gives k = 1; a one-ball level stays at
  // firstPitch.
  const float k = std::clamp(static_cast<float>(count - 1) / static_cast<float>(std::max(total - 1, 1)), 0.0f, 1.0f);
  source->pitch = firstPitch + (lastPitch - firstPitch) * k;
  source->Play();
  heard_ = count;
  last_ = now;
}

}  // namespace pf
