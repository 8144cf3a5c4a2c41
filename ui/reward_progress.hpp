#pragma once
// The complete panel's strip towards the next reward ball (10, 20 and 30 completed levels): when
// the panel shows, its bar steps up by the level just completed, so the card has something to
// say under the coins from its first frame, before its buttons come.
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class AudioSource;

class RewardProgress : public Component {
 public:
  Link<GameObject> bar;                 // an Image, filled horizontally
  Link<GameObject> count;               // a Text: "3 / 10"
  Link<GameObject> caption;             // a Text: "NEW BALL" until the last is won
  std::vector<Link<GameObject>> balls;  // the three reward balls' pictures, one shown
  Link<AudioSource> sound;              // played as the bar steps up
  float delay = 1.0f;                   // seconds after the panel shows (game time)
  float seconds = 0.45f;

  void OnEnable() override;
  void Update() override;

  // Where a count of completed levels stands: the reward it leads to (0, 1 or 2; 3 once all
  // are won) and the bar's fill before and after the level just completed.
  struct Standing {
    int reward = 0;
    float from = 0, to = 0;
    int inStage = 0;
  };
  static Standing For(int completed);

 private:
  Standing standing_;
  float elapsed_ = 0;
  bool stepped_ = false;
  void SetFill(float f);
};

}  // namespace pf
