// What the end cup tells the game and its listeners, ball by ball.
#include "pieces/ball_in_cup_listener.hpp"
#include "pieces/board_events.hpp"
#include "pieces/level_counter_checker.hpp"
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

// Joins the test fixture itself to an end cup as a listener and feeds the cup by calling its
// trigger handler directly, so no ball has to fall. Each notice is stored with the cup's count and
// the completed records at that moment, which lets the order be checked after the loop.
class BallInCup : public PiecesGame, public BallInCupListener {
 protected:
  // A failed ASSERT returns before the test's own StopListening, so the fixture also leaves here,
  // provided the game still exists.
  ~BallInCup() override {
    if (GameManager::Instance) BoardEvents::StopListeningBallInCup(*GameManager::Instance, *this);
  }
  struct Heard {
    const LevelCounterChecker* cup;
    int count;
    int completedBefore;  // level records "completed" when it was heard
  };
  std::vector<Heard> heard;
  // The count is copied now because the cup pointer would later show only the final total.
  void OnBallInCup(const LevelCounterChecker& cup) override {
    heard.push_back({&cup, cup.counter, LevelRecords("completed")});
  }
  void Enter(LevelCounterChecker& cup, int ball) {
    cup.OnTriggerEnter2D(this->ball(ball)->GetComponent<Collider2D>());
  }
};

TEST_F(BallInCup, EveryBallIsHeardWithItsCupBeforeTheSetCompletesUntilTheListenerLeaves) {
  StartWithBoard("hazards");
  auto* cup = board()->GetComponentInChildren<LevelCounterChecker>();
  ASSERT_NE(cup, nullptr);
  BoardEvents::ListenBallInCup(*cup, *this);
  BoardEvents::ListenBallInCup(*cup, *this);  // a second join is the same listener
  const int set = game().gameBalls;
  ASSERT_GE(set, 2);
  for (int i = 0; i < set; ++i) Enter(*cup, i);
  ASSERT_EQ(heard.size(), static_cast<size_t>(set));
  for (int i = 0; i < set; ++i) {
    EXPECT_EQ(heard[i].cup, cup) << i;
    EXPECT_EQ(heard[i].count, i + 1) << i;
    EXPECT_EQ(heard[i].completedBefore, 0) << i << ": heard after the level completed";
  }
  EXPECT_EQ(LevelRecords("completed"), 1) << "the last ball still completes the level";

  BoardEvents::StopListeningBallInCup(*cup, *this);
  // Ball 0 enters a second time, taking the counter from set to set + 1.
  Enter(*cup, 0);
  EXPECT_EQ(heard.size(), static_cast<size_t>(set)) << "heard after leaving";
  EXPECT_EQ(cup->counter, set + 1) << "the cup counts on without listeners";
}

}  // namespace
