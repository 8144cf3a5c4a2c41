#pragma once

namespace pf {

class GameManager;

// A level lost: the failure sequence (the failed panel, an interstitial), started once per
// attempt, and a completion already counted taken back. A view on the game manager, whose
// fields the content binds.
class LevelFailure {
 public:
  explicit LevelFailure(GameManager& gm) : gm_(gm) {}
  void Begin();

 private:
  GameManager& gm_;
};

}  // namespace pf
