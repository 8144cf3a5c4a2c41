// PLAY during the menu's launch pour: whenever it is touched, at whatever frame rate, the whole
// ball set reaches level 1 and the board begins. (Touched about 0.8 s after start at 60 or 120
// frames a second, the open trap door once let three balls wedge abreast in the menu's neck; the
// set never arrived and the player was left on a board that never began.)
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "game/game_manager.hpp"
#include "pieces/level_start_counter.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

struct PourCase {
  double frameDt;
  double playAt;  // run time of the touch, seconds
};

std::ostream& operator<<(std::ostream& os, const PourCase& c) {
  return os << "1/" << std::lround(1 / c.frameDt) << " s frames, PLAY at " << c.playAt << " s";
}

class MenuPour : public GameTest, public ::testing::WithParamInterface<PourCase> {};

// The pour lasts a little over 5 s from the touch to the board (the set drains through one pipe,
// then the camera slides); a set that takes longer has stuck somewhere on its way.
constexpr double kStartsWithin = 8.0;

TEST_P(MenuPour, TheBoardBeginsWithTheWholeSet) {
  frameDt = GetParam().frameDt;
  Start();
  Seconds(GetParam().playAt);
  const double pressed = Time::unscaledTimeD;
  Press("Canvas/MenuPanel/PlayButton");
  GameManager& gm = *GameManager::Instance;
  auto begun = [&] {
    auto* start = gm._currentLevel ? gm._currentLevel->GetComponentInChildren<LevelStartCounter>() : nullptr;
    return gm.gameplayPanel->activeInHierarchy() && start && start->counter >= gm.gameBalls;
  };
  while (!begun() && Time::unscaledTimeD - pressed < kStartsWithin) Frames(1);
  ASSERT_TRUE(begun()) << "balls:\n" << Dump().at("balls").dump();
}

std::vector<PourCase> Cases() {
  std::vector<PourCase> out;
  // 0.8 s is where the wedge was met; the rest spread over the pour, from the first frame to
  // the set at rest on the door.
  for (double dt : {1.0 / 30, 1.0 / 50, 1.0 / 60, 1.0 / 120})
    for (double at : {0.0, 0.3, 0.6, 0.75, 0.8, 0.85, 1.0, 1.3, 1.6, 2.0, 2.5, 3.0}) out.push_back({dt, at});
  return out;
}

INSTANTIATE_TEST_SUITE_P(PlayTimes, MenuPour, ::testing::ValuesIn(Cases()));

}  // namespace
}  // namespace pf::test
