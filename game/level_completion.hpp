#pragma once

namespace pf {

class GameManager;

// A level won: the completion sequence (sounds, confetti, a bar step, the tally, the complete
// panel, an interstitial) and the pay and count it stores once. A view on the game manager,
// whose fields the content binds.
class LevelCompletion {
 public:
  explicit LevelCompletion(GameManager& gm) : gm_(gm) {}
  // Starts the sequence unless the level has already failed.
  void Begin();
  // Pays and counts the completion under way, once (also when the game quits mid-sequence).
  void Store();

 private:
  GameManager& gm_;
};

}  // namespace pf
