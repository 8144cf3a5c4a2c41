#pragma once

namespace pf {

class GameManager;
class Sequence;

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
  // The sequence runs on the game manager, so it takes the manager itself, not this view.
  static Sequence Run(GameManager& gm);

 private:
  GameManager& gm_;
};

}  // namespace pf
