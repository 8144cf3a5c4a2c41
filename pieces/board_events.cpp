#include "pieces/board_events.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/instance.hpp"
#include "engine/core/scene.hpp"
#include "pieces/ball_in_cup_listener.hpp"
#include "pieces/level_counter_checker.hpp"

namespace pf {

// The game manager is the one implementer; the error reads as it did when pieces named it.
BoardEvents& BoardEvents::Require() { return RequireInstance(Current ? Current() : nullptr, "GameManager"); }

namespace {
// The listeners of one game, kept in its context: a listener's scene is its game.
struct BallInCupListeners {
  std::vector<BallInCupListener*> list;
};
std::vector<BallInCupListener*>& ListenersOf(const Component& c) {
  return c.scene()->context().own<BallInCupListeners>().list;
}
}  // namespace

void BoardEvents::ListenBallInCup(Component& on, BallInCupListener& listener) {
  auto& list = ListenersOf(on);
  if (std::find(list.begin(), list.end(), &listener) == list.end()) list.push_back(&listener);
}

void BoardEvents::StopListeningBallInCup(Component& on, BallInCupListener& listener) {
  auto& list = ListenersOf(on);
  list.erase(std::remove(list.begin(), list.end(), &listener), list.end());
}

void BoardEvents::RaiseBallInCup(const LevelCounterChecker& cup) {
  for (BallInCupListener* l : ListenersOf(cup)) l->OnBallInCup(cup);
}

}  // namespace pf
