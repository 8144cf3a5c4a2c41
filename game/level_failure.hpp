#pragma once

namespace pf {

class GameManager;
class Sequence;

// A level lost: the failure sequence (the failed panel, an interstitial), started once per
// attempt, and a completion already counted taken back. A view on the game manager, whose
// fields the content binds.
class LevelFailure {
 public:
  explicit LevelFailure(GameManager& gm) : gm_(gm) {}
  void Begin();
  // The sequence runs on the game manager, so it takes the manager itself, not this view.
  static Sequence Run(GameManager& gm);

 private:
  GameManager& gm_;
};

}  // namespace pf
