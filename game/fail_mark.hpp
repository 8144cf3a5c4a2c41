#pragma once
// Shows the player at once why an attempt failed: a ring that pulses where the ball died or the
// cup was spoilt, and the failed panel's message naming the cause.
#include <string>

#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// Watches the causes the hazards note (pieces/hazard_record.hpp). The first one on the board in
// play shows `mark` (a world sprite drawn over the board) at its place and writes what it was
// into `message` (the failed panel's text), which the panel shows a second later. Both go back
// when the board in play changes (a restart, a skip, the next level, home).
// `cupSound` is heard for the causes no piece sounds: poison or lava reaching the cup, and a ball
// melted by lava (whose melt is seen, not heard), so every losing move is heard as it happens.
class FailMark : public Component {
 public:
  Link<GameObject> mark;
  Link<GameObject> message;
  Link<AudioSource> cupSound;

  void Update() override;
  bool Shown() const;

  // The message for a cause (a FailCause); the panel's own text where it has none.
  static const char* MessageFor(int cause);

 private:
  void Reset(const GameObject* board);

  const GameObject* board_ = nullptr;
  int seen_ = 0;
  bool shown_ = false;
  float phase_ = 0;
  Vec3 at_{};
  std::string defaultMessage_;
  bool haveDefault_ = false;
};

}  // namespace pf
