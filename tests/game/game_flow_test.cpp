// The game flow on the shipped main scene: start-up, the level sequence, level outcome,
// rewards, input, the ball set and the counters.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/ui.hpp"
#include "game/camera_script.hpp"
#include "game/game_manager.hpp"
#include "game/gui_top_bar.hpp"
#include "pieces/level_counter_checker.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/level_start_counter.hpp"
#include "pieces/menu_counter_checker.hpp"
#include "pieces/pin_script.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

// Plays the main scene through its public operations and checks what they leave behind: board and
// camera positions, stored progress and coins, panels, and the timed records of sounds, ads and
// level events. Most tests go through StartWith, which stores preferences before start-up reads
// them, then call GameManager methods by name and let game time run. Boards stand 38.4 units apart
// going down from the menu at 0, so the first is at -38.4 and the next at -76.8. Derived fixtures
// add parameter tables or collider helpers. Several checks sit just before and just after a delay,
// which pins its length without needing an exact frame.
class GameFlow : public GameTest {
 protected:
  // The order matters: the session first, then the stored values, then Start(), so that start-up
  // finds the values in place. With no argument the test runs on a fresh install.
  void StartWith(std::initializer_list<std::pair<const char*, int>> stored = {}) {
    session();
    for (auto& [k, v] : stored) PlayerPrefs::SetInt(k, v);
    Start();
    Frames(1);  // start-up runs in the first frame
  }
  GameManager& gm() { return *GameManager::Instance; }
  LevelManager& board() { return *gm()._currentLevel->GetComponent<LevelManager>(); }
  float boardY() { return gm()._currentLevel->transform.position().y; }
  CameraScript& cam() { return *gm().camManager; }
  std::string label(const char* path) { return Find(path)->GetComponent<ui::Text>()->text; }
  bool active(const Link<GameObject>& o) { return o->activeInHierarchy(); }
  // Runs frames until the camera stops sliding.
  void Settle() {
    // The limit of 600 frames keeps a stuck camera from hanging the test; the position checks
    // after it then fail.
    for (int i = 0; i < 600 && cam().moving; ++i) Frames(1);
  }
  // Game time at which the first record matching `pred` appeared after `since`.
  template <class P>
  double FirstAt(const std::string& type, double since, P pred) {
    // The small slack keeps a record made at exactly `since` from being lost to rounding.
    for (auto& r : Records(type))
      if (r["gt"].get<double>() >= since - 1e-9 && pred(r)) return r["gt"].get<double>();
    // No game time is negative, so callers test for "did not happen" with a result below 0.
    return -1;
  }
  void Complete() {
    // The assertion leaves just this helper, so the test runs on after it fails. It proves that
    // the call was made, not that the completion was accepted: ThreeFailuresOneSequenceThreeEvents
    // uses it where the completion is refused.
    ASSERT_TRUE(Call("GameManager", "LevelComplete"));
  }
};

TEST_F(GameFlow, FreshInstallBuildsLevelOneBelowTheMenu) {
  StartWith();
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_FLOAT_EQ(boardY(), -38.4f);
  // The spawn location is already one board further down, ready for the level after this one.
  EXPECT_FLOAT_EQ(gm().levelSpawnLocation, -76.8f);
  EXPECT_FLOAT_EQ(cam().transform().position().y, 0);
  for (auto* p : {"Canvas/MenuPanel/CoinBox/Coins", "Canvas/GameplayPanel/CoinBox/Coins", "Canvas/ShopPanel/Panel/Coins"})
    EXPECT_EQ(label(p), "0") << p;
  ASSERT_EQ(LevelRecords("started"), 1);
  EXPECT_EQ(LevelRecords("started", 1), 1);
  // Level 1 opens on the left: only the left menu route is on.
  EXPECT_TRUE(active(gm().menuPipesLeft));
  EXPECT_FALSE(active(gm().menuPipesRight));
  EXPECT_FALSE(active(gm().menuPipesMiddle));
  ASSERT_EQ(gm()._balls.size(), 20u);
  Vec3 spawn = gm()._menuSpawnPosition->transform.position();
  for (size_t i = 0; i < gm()._balls.size(); ++i) {
    GameObject* b = gm()._balls[i].get();
    EXPECT_EQ(b->parent(), gm().ballsContainer.get());
    // The expected places come from the game's own BallSpawnPoint, so this checks that the set
    // follows that layout, not what the layout is.
    Vec3 at = GameManager::BallSpawnPoint(spawn, static_cast<int>(i));
    EXPECT_FLOAT_EQ(b->transform.position().x, at.x);
    EXPECT_FLOAT_EQ(b->transform.position().y, at.y);
  }
}

// Counts and levels as offsets: `fromEnd` ones count back from the number of levels.
struct StoredCase {
  // With a FromEnd flag set, the number beside it is added to the level count N: -1 means N-1 and
  // 7 means N+7. The table therefore stays right when levels are added.
  int stored;
  bool storedFromEnd;
  int level;
  bool levelFromEnd;
  int storedAfter;
  bool storedAfterFromEnd;
};
// Names a case in the test output. A stored 7 from the end prints as "N+7", a stored -1 as "N-1",
// and a plain 2 as "2".
void PrintTo(const StoredCase& c, std::ostream* os) {
  auto at = [](int v, bool fromEnd) { return fromEnd ? "N" + std::string(v < 0 ? "" : "+") + std::to_string(v) : std::to_string(v); };
  *os << at(c.stored, c.storedFromEnd) << " -> level " << at(c.level, c.levelFromEnd);
}
class StoredProgress : public GameFlow, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredProgress, PicksTheLevelAfterTheStoredCount) {
  auto c = GetParam();
  int n = ShippedLevelCount();
  auto at = [n](int v, bool fromEnd) { return fromEnd ? n + v : v; };
  // With N stored, every level is done, so start-up goes back to level 1 and resets the count to
  // 0; N+7 ends the same way. N-1 still leaves the last level to play and is kept.
  StartWith({{"LevelCompleted", at(c.stored, c.storedFromEnd)}});
  EXPECT_EQ(gm().numberOfLevels, n);
  EXPECT_EQ(gm().currentLevelNumber, at(c.level, c.levelFromEnd));
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), at(c.storedAfter, c.storedAfterFromEnd));
  EXPECT_EQ(gm()._currentLevel->GetComponent<LevelManager>()->levelNumber, at(c.level, c.levelFromEnd));
  // The bar, once on screen, shows the count as it stands after start-up.
  gm().gameplayPanel->SetActive(true);
  Frames(1);
  int count = at(c.storedAfter, c.storedAfterFromEnd);
  // A stage of the bar spans five levels, each worth 0.2 of the fill. A count of 2 gives stage 0
  // and 0.4.
  EXPECT_EQ(gm().topProgressBar->levelsCounter, count / 5);
  EXPECT_FLOAT_EQ(gm().topProgressBar->fillAmount, static_cast<float>(count % 5) * 0.2f);
}
INSTANTIATE_TEST_SUITE_P(Counts, StoredProgress,
                         ::testing::Values(StoredCase{2, false, 3, false, 2, false},
                                           StoredCase{0, true, 1, false, 0, false},
                                           StoredCase{7, true, 1, false, 0, false},
                                           StoredCase{-1, true, 0, true, -1, true},
                                           StoredCase{0, false, 1, false, 0, false}));

TEST_F(GameFlow, NextLevelStacksBelowAndDropsThePreviousBoardLater) {
  StartWith();
  Call("GameManager", "MoveCameraToNextLevel");
  Settle();
  GameObject* first = gm()._currentLevel.get();
  // The raw pointer serves for the check made while the old board still exists. The link is what
  // can be asked later whether the object is gone.
  Link<GameObject> firstLink(first);
  Call("GameManager", "NextLevelButton");
  EXPECT_FLOAT_EQ(boardY(), -76.8f);
  EXPECT_FLOAT_EQ(cam().targetPositionY, -76.8f);
  EXPECT_FALSE(first->GetComponent<LevelManager>()->ballsBlocker->activeSelf());  // balls drop out
  // The old board has to outlast the balls dropping out of it. It is still there at 4.9 seconds
  // and gone at 5.1, which puts its removal at about five.
  Seconds(4.9);
  EXPECT_TRUE(firstLink);
  Seconds(0.2);
  EXPECT_FALSE(firstLink);
  Settle();
  EXPECT_FLOAT_EQ(cam().transform().position().y, -76.8f);
  EXPECT_TRUE(active(gm().gameplayPanel));
  auto cams = Records("camera");
  // Two slides have been made by now. The size is asserted because back() on an empty list is
  // undefined.
  ASSERT_GE(cams.size(), 4u);
  EXPECT_EQ(cams.back()["event"], "arrive");
}

TEST_F(GameFlow, CameraMoveDuringASlideIsDropped) {
  StartWith();
  Call("GameManager", "MoveCameraToNextLevel");
  Frames(2);
  Call("GameManager", "MoveCameraToNextLevel");
  // The second request came two frames into the slide, so the target is still the first board.
  EXPECT_FLOAT_EQ(cam().targetPositionY, -38.4f);
}

TEST_F(GameFlow, RestartRebuildsInPlaceAndPutsBallsAtTheStart) {
  StartWith();
  // A tally is planted so that the zero read after the restart proves a reset.
  gm().levelCoinsGained = 100;
  int before = LevelRecords("started");
  Call("GameManager", "RestartLevel");
  Frames(1);
  EXPECT_FLOAT_EQ(boardY(), -38.4f);
  EXPECT_FLOAT_EQ(gm().levelSpawnLocation, -76.8f);
  EXPECT_EQ(gm().levelCoinsGained, 0);
  // A restart repeats the same attempt at the level and adds no "started" record.
  EXPECT_EQ(LevelRecords("started"), before);
  // One frame after the call the old board must be gone, not just covered by the new one.
  EXPECT_EQ(scene().FindObjectsOfType<LevelManager>().size(), 1u);
  for (auto& b : gm()._balls) EXPECT_TRUE(b->activeSelf());
}

// The set stands in a column rising from the start position, each ball within the jitter of
// its place, no two balls on one spot.
TEST_F(GameFlow, RestartPlacesBallsWithinTheJitter) {
  StartWith();
  Call("GameManager", "RestartLevel");  // positions are checked before any physics step
  Vec3 p = board().startPosition->transform.position();
  for (size_t i = 0; i < gm()._balls.size(); ++i) {
    Vec3 q = gm()._balls[i]->transform.position();
    Vec3 at = GameManager::BallSpawnPoint(p, static_cast<int>(i));
    // The jitter is sideways and at most 0.005 either way; the height is exact.
    EXPECT_LE(std::fabs(q.x - at.x), 0.005f);
    EXPECT_FLOAT_EQ(q.y, at.y);
    // Compares each ball with those before it, so each pair is measured once.
    for (size_t j = 0; j < i; ++j) {
      Vec3 o = gm()._balls[j]->transform.position();
      EXPECT_GT(std::hypot(q.x - o.x, q.y - o.y), 0.75f) << i << " and " << j;
    }
  }
}

// The set put back (a restart or skip after a failure, or home) leaves behind the motion it
// had on the board: balls still rolling, or falling when a hazard took them, came down the
// column fast and spinning, splashed over the top chamber's walls and failed the new board
// with no tap.
class BallsPutBack : public GameFlow, public ::testing::WithParamInterface<const char*> {};
TEST_P(BallsPutBack, ComeToTheStartStill) {
  StartWith();
  Frames(2);
  for (size_t i = 0; i < gm()._balls.size(); ++i) {
    auto* body = gm()._balls[i]->GetComponent<Rigidbody2D>();
    // Fast and spinning, as a ball may be when it leaves the board, so that a body put back
    // without clearing its motion is caught.
    body->setVelocity({1.5f, -9.0f});
    body->setAngularVelocity(400);
    // Balls 0, 3, 6 and so on are off, since the reset has to reach inactive bodies as well.
    if (i % 3 == 0) gm()._balls[i]->SetActive(false);  // taken by a hazard
  }
  // No frame runs between this call and the checks. Gravity would otherwise give the bodies a new
  // speed and hide what the call left.
  Call("GameManager", GetParam());
  for (size_t i = 0; i < gm()._balls.size(); ++i) {
    auto* body = gm()._balls[i]->GetComponent<Rigidbody2D>();
    EXPECT_EQ(body->velocity().x, 0.0f) << i;
    EXPECT_EQ(body->velocity().y, 0.0f) << i;
    EXPECT_EQ(body->angularVelocity(), 0.0f) << i;
  }
}
INSTANTIATE_TEST_SUITE_P(Ops, BallsPutBack, ::testing::Values("RestartLevel", "GoToHome"));

// A ball wholly outside the board in play, beside it or under it and moving on away, is out
// of play: switched off without failing the level, and back with the set on a restart. One
// that is heading back, or is above the board (where the set comes from), plays on.
struct LostCase {
  // The position is relative to the board, with the velocity deciding between two cases at the
  // same place. `out` is whether the ball should be switched off.
  const char* name;
  float x, dy;  // dy from the board's centre
  float vx, vy;
  bool out;
};
class LostBall : public GameFlow, public ::testing::WithParamInterface<LostCase> {};
TEST_P(LostBall, IsOutOfPlayOnlyWhenItCannotComeBack) {
  const LostCase& c = GetParam();
  StartWith();
  GameObject& ball = *gm()._balls.front();
  auto* body = ball.GetComponent<Rigidbody2D>();
  ball.transform.setPosition({c.x, boardY() + c.dy, 0});
  body->setVelocity({c.vx, c.vy});
  Frames(3);  // a physics step and the frame after it
  EXPECT_EQ(!ball.activeSelf(), c.out);
  // Longer than the one second a failure takes to show its panel, so a failure started by the lost
  // ball would be seen.
  Seconds(1.5);
  EXPECT_EQ(LevelRecords("failed"), 0);
  EXPECT_FALSE(active(gm().levelFailedPanel));
  Call("GameManager", "RestartLevel");
  Frames(1);
  // For the cases that are out, this shows the restart switching the ball back on; for the others
  // it was on already.
  EXPECT_TRUE(ball.activeSelf());
}
// The side limit lies between x 11, which still touches, and x 12, which is clear. Half the board
// spacing is 19.2, so a dy of -21 is below the bottom edge. RightMovingAway and RightHeadingBack
// share a place, as do UnderFalling and UnderRising, so in those pairs the velocity alone decides.
INSTANTIATE_TEST_SUITE_P(Places, LostBall,
                         ::testing::Values(LostCase{"RightMovingAway", 12, 0, 3, -2, true},
                                           LostCase{"LeftFallingStraight", -12, 0, 0, -5, true},
                                           LostCase{"RightHeadingBack", 12, 0, -3, 0, false},
                                           LostCase{"TouchingTheSide", 11, 0, 3, 0, false},
                                           LostCase{"UnderFalling", 0, -21, 0, -5, true},
                                           LostCase{"UnderRising", 0, -21, 0, 30, false},
                                           LostCase{"AboveTheBoard", 0, 25, 0, -5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFlow, HomeReturnsToTheMenuState) {
  StartWith();
  Call("GameManager", "MoveCameraToNextLevel");
  Settle();
  // Home is pressed from the second board's place, so the rebuilt board must return to the first
  // place instead of staying where the player was.
  Call("GameManager", "NextLevelButton");
  Settle();
  Call("GameManager", "GoToHome");
  // Read straight after the call: the camera jumps home and does not slide.
  EXPECT_FLOAT_EQ(cam().transform().position().y, 0);
  EXPECT_FLOAT_EQ(cam().targetPositionY, 0);
  EXPECT_FLOAT_EQ(boardY(), -38.4f);
  EXPECT_FLOAT_EQ(gm().levelSpawnLocation, -76.8f);
  Vec3 spawn = gm()._menuSpawnPosition->transform.position();
  // The first ball of the column stands at the spawn point itself, so its height shows where the
  // set went.
  EXPECT_FLOAT_EQ(gm()._balls[0]->transform.position().y, spawn.y);
}

TEST_F(GameFlow, SkipRaisesProgressAndReplacesTheBoard) {
  StartWith();
  Call("GameManager", "MoveCameraToNextLevel");
  Settle();
  // Opened by hand in place of a real failure, to show that the skip closes it.
  gm().levelFailedPanel->SetActive(true);
  float camY = cam().targetPositionY;
  Call("GameManager", "SkipLevel");
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 1);
  EXPECT_EQ(gm().currentLevelNumber, 2);
  // Level 2 takes over the place of the board it replaces, so unlike Next, a skip leaves the
  // camera's target alone.
  EXPECT_FLOAT_EQ(boardY(), -38.4f);
  EXPECT_FLOAT_EQ(cam().targetPositionY, camY);
  EXPECT_FALSE(active(gm().levelFailedPanel));
  EXPECT_FLOAT_EQ(gm().topProgressBar->fillAmount, 0.2f);
}

// ---- after the last level ----

enum class PastLast { Skip, CompleteHome, CompleteNext, CompleteNextCountedPast };
// The name doubles as the test's name in the instantiation, so it has to be unique and made of
// letters, digits or underscores.
struct PastLastCase {
  const char* name;
  PastLast path;
};
void PrintTo(const PastLastCase& c, std::ostream* os) { *os << c.name; }
class PastTheLastLevel : public GameFlow, public ::testing::WithParamInterface<PastLastCase> {
 protected:
  // Playing the last level, with the count of the levels before it.
  void OnTheLastLevel() {
    // Must be set before StartWith, which starts the game on it.
    startLevel = ShippedLevelCount();
    StartWith();
    ASSERT_EQ(gm().currentLevelNumber, startLevel);
  }
};

// Every way past the last level starts the next pass: level 1, a count of 0, and the bar on it.
TEST_P(PastTheLastLevel, StartsTheNextPassFromNothing) {
  // Its assertions return from the helper alone, so a wrong start is reported but does not stop
  // this test.
  OnTheLastLevel();
  int n = gm().numberOfLevels;
  if (GetParam().path == PastLast::Skip) {
    gm().levelFailedPanel->SetActive(true);
    ASSERT_TRUE(Call("GameManager", "SkipLevel"));
  } else {
    Complete();
    // The complete panel opens two seconds after the completion.
    Seconds(2.1);
    ASSERT_TRUE(active(gm().levelCompletedPanel));
    ASSERT_EQ(PlayerPrefs::GetInt("LevelCompleted"), n);
    // Between the completion and the button press, the number stands one past the last level. The
    // wrap to level 1 is left to the path taken out of the panel.
    ASSERT_EQ(gm().currentLevelNumber, n + 1);
    // A count already past the number (a long session of an older version) starts over too.
    if (GetParam().path == PastLast::CompleteNextCountedPast) PlayerPrefs::SetInt("LevelCompleted", n + 3);
    bool home = GetParam().path == PastLast::CompleteHome;
    // Calls the panel's own button handler, not GameManager directly, so that the panel's part in
    // starting the next pass is covered.
    ASSERT_TRUE(Call("Canvas/LevelCompletedPanel", home ? "HomeButton" : "NextLevelButton"));
  }
  Frames(2);
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_EQ(board().levelNumber, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 0);
  GUI_TopBar& bar = *gm().topProgressBar;
  EXPECT_EQ(bar.levelsCounter, 0);
  EXPECT_FLOAT_EQ(bar.fillAmount, 0);
  EXPECT_TRUE(bar.leftImages[0]->activeSelf());
  // This is the stage image that a count of N would light. The check relies on N being at least 5:
  // with fewer levels, N / 5 is 0, the image just expected to be on.
  EXPECT_FALSE(bar.leftImages[static_cast<size_t>(n / 5)]->activeSelf());

  // The next completion is the first of the new pass.
  gm().levelCompletedPanel->SetActive(false);
  // A failed panel still showing would make the game refuse the completion below.
  gm().levelFailedPanel->SetActive(false);
  Complete();
  Seconds(2.1);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 1);
  EXPECT_EQ(gm().currentLevelNumber, 2);
  EXPECT_FLOAT_EQ(bar.fillAmount, 0.2f);
}
INSTANTIATE_TEST_SUITE_P(Paths, PastTheLastLevel,
                         ::testing::Values(PastLastCase{"Skip", PastLast::Skip},
                                           PastLastCase{"CompleteHome", PastLast::CompleteHome},
                                           PastLastCase{"CompleteNext", PastLast::CompleteNext},
                                           PastLastCase{"CompleteNextCountedPast", PastLast::CompleteNextCountedPast}),
                         [](const auto& info) { return std::string(info.param.name); });

// The complete panel's Restart takes the completion back: the bar shows the count it leaves.
struct RestartBarCase {
  // `stage` is the stored count divided by five and `fill` is the remainder times 0.2: a count of
  // 7 gives stage 1 and 0.4.
  int stored;
  int stage;
  float fill;
};
void PrintTo(const RestartBarCase& c, std::ostream* os) { *os << "count " << c.stored; }
class CompletePanelRestart : public GameFlow, public ::testing::WithParamInterface<RestartBarCase> {};
TEST_P(CompletePanelRestart, PutsTheBarBackOnTheCount) {
  auto c = GetParam();
  // A count of 4 means that levels 1 to 4 are done and level 5 is being played.
  startLevel = c.stored + 1;
  StartWith();
  Complete();
  Seconds(2.1);
  // Confirms that there is a completion to take back; without it the later checks could pass on a
  // bar that had not moved.
  ASSERT_EQ(PlayerPrefs::GetInt("LevelCompleted"), c.stored + 1);
  ASSERT_TRUE(Call("Canvas/LevelCompletedPanel", "Restart"));
  Frames(2);
  GUI_TopBar& bar = *gm().topProgressBar;
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), c.stored);
  EXPECT_EQ(gm().currentLevelNumber, c.stored + 1);
  EXPECT_EQ(bar.levelsCounter, c.stage);
  EXPECT_FLOAT_EQ(bar.fillAmount, c.fill);
  EXPECT_TRUE(bar.leftImages[static_cast<size_t>(c.stage)]->activeSelf());
  // The right image is the stage after the left one. From a count of 4, the completion makes 5 and
  // moves the bar to stage 1, with right image 2. After the restart, image 1 must be back and
  // image 2 off.
  EXPECT_TRUE(bar.rightImages[static_cast<size_t>(c.stage + 1)]->activeSelf());
  EXPECT_FALSE(bar.rightImages[static_cast<size_t>(c.stage + 2)]->activeSelf());
}
// 4: the completion had moved the bar into the next stage.
INSTANTIATE_TEST_SUITE_P(Counts, CompletePanelRestart,
                         ::testing::Values(RestartBarCase{0, 0, 0.0f}, RestartBarCase{4, 0, 0.8f},
                                           RestartBarCase{7, 1, 0.4f}));

// ---- leaving a board ends its outcome ----

enum class Outcome { Completing, Failing, SkipEarned };
// The way out decides which panel's buttons are pressed and whether the game should end on the
// board or in the menu.
enum class Leave { PauseRestart, PauseHome, FailedRestart, FailedHome };
struct LeaveCase {
  const char* name;
  Outcome outcome;
  // Chosen to fall inside the outcome's delays, so that a step is still pending when the board is
  // left.
  double after;  // seconds of play between the outcome's start and leaving
  Leave leave;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
class LeavingABoard : public GameFlow, public ::testing::WithParamInterface<LeaveCase> {};

// Starts an outcome, leaves the board before it has run its course, then waits long enough for the
// leftover steps to have fired. Nothing may be paid, counted, shown or advanced for the board left
// behind, and the next outcome must still work.
TEST_P(LeavingABoard, EndsItsOutcome) {
  auto c = GetParam();
  StartWith();
  gm().menuPanel->SetActive(false);  // as the play button does
  Call("GameManager", "MoveCameraToNextLevel");
  Settle();
  // Gives a late payout something to pay, so that it would show up in the stored coins.
  gm().levelCoinsGained = 100;
  if (c.outcome == Outcome::Completing) {
    Complete();
  } else {
    ASSERT_TRUE(Call("GameManager", "LevelFailed"));
  }
  if (c.outcome == Outcome::SkipEarned) {
    // One second until the panel opens, 2.35 for its buttons to come in, and a margin of 0.2. The
    // Home and Restart buttons are pressed later and must have arrived.
    Seconds(1.0 + 2.35 + 0.2);  // the failed panel, its buttons in
    ASSERT_TRUE(active(gm().levelFailedPanel));
    // The earned skip takes effect a second later. Leaving after 0.5 seconds catches it while it
    // is pending.
    ASSERT_TRUE(Call("GameManager", "SkipLevelAdFinished"));  // the video's reward
  }
  Seconds(c.after);
  bool home = c.leave == Leave::PauseHome || c.leave == Leave::FailedHome;
  if (c.leave == Leave::PauseRestart || c.leave == Leave::PauseHome) {
    Press("Canvas/GameplayPanel/PauseButton");
    Seconds(0.4);  // the pause panel's entrance, with the game standing still
    Press(home ? "Canvas/PausePanel/Panel/HomeButton" : "Canvas/PausePanel/Panel/RestartButton");
  } else {
    Press(home ? "Canvas/LevelFailedPanel/Panel/Buttons/HomeButton" : "Canvas/LevelFailedPanel/Panel/Buttons/RestartButton");
  }
  // Taken after the button press, so that the search for an interstitial covers the time since
  // leaving.
  double left = Time::timeD;
  // An interstitial follows a completion by 3.5 seconds, so four seconds after leaving cover the
  // whole of any sequence that was not stopped.
  Seconds(4.0);
  EXPECT_FALSE(active(gm().levelCompletedPanel));
  EXPECT_FALSE(active(gm().levelFailedPanel));
  EXPECT_EQ(active(gm().gameplayPanel), !home);
  EXPECT_EQ(active(gm().menuPanel), home);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_EQ(board().levelNumber, 1);
  EXPECT_FLOAT_EQ(boardY(), -38.4f);
  // Home aims the camera at the menu, at 0. A restart keeps it on the first board, at -38.4.
  EXPECT_FLOAT_EQ(cam().targetPositionY, home ? 0.0f : -38.4f);
  EXPECT_FLOAT_EQ(gm().topProgressBar->fillAmount, 0);
  EXPECT_LT(FirstAt("ads", left, [](const json& r) { return r["action"] == "ShowInterstitial"; }), 0)
      << "no interstitial for the board left";
  // Home keeps the ball set in the menu; a restart has it on the board.
  for (auto& b : gm()._balls) EXPECT_EQ(b->transform.position().y > -19.2f, home);

  // The board that follows has an outcome of its own.
  ASSERT_TRUE(Call("GameManager", "LevelFailed"));
  // The failed panel comes after one second. Seeing it shows that ending the old outcome did not
  // block a new one.
  Seconds(1.1);
  EXPECT_TRUE(active(gm().levelFailedPanel));
}
// The delays land before the step they guard: a completion left at 1.0 or 0.2 seconds has not
// reached its panel at 2.0, and a failure left at 0.5 has not reached its panel at 1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeavingABoard,
    ::testing::Values(LeaveCase{"CompletingThenPauseRestart", Outcome::Completing, 1.0, Leave::PauseRestart},
                      LeaveCase{"CompletingThenPauseHome", Outcome::Completing, 1.0, Leave::PauseHome},
                      LeaveCase{"CompletingBeforeTheBarStepThenPauseRestart", Outcome::Completing, 0.2,
                                Leave::PauseRestart},
                      LeaveCase{"FailingThenPauseRestart", Outcome::Failing, 0.5, Leave::PauseRestart},
                      LeaveCase{"FailingThenPauseHome", Outcome::Failing, 0.5, Leave::PauseHome},
                      LeaveCase{"SkipEarnedThenHome", Outcome::SkipEarned, 0.5, Leave::FailedHome},
                      LeaveCase{"SkipEarnedThenRestart", Outcome::SkipEarned, 0.5, Leave::FailedRestart}),
    [](const auto& info) { return std::string(info.param.name); });

// Next ends the completion too: pressed before the interstitial, it asks for none.
TEST_F(GameFlow, NextBeforeTheInterstitialEndsTheCompletion) {
  StartWith();
  Complete();
  // Between the panel at 2.0 seconds and the interstitial at 3.5, so the ad is still to come when
  // Next is pressed.
  Seconds(2.5);
  ASSERT_TRUE(Call("Canvas/LevelCompletedPanel", "NextLevelButton"));
  double left = Time::timeD;
  // Runs to 4.5 seconds after the completion, well past the time the interstitial would have been
  // asked for.
  Seconds(2.0);
  EXPECT_LT(FirstAt("ads", left, [](const json& r) { return r["action"] == "ShowInterstitial"; }), 0);
  EXPECT_EQ(gm().currentLevelNumber, 2);
}

TEST_F(GameFlow, CompletionTimeline) {
  StartWith();
  gm().levelCoinsGained = 150;
  // Taken before the completion, because its first sound is due at an offset of zero.
  double t0 = Time::timeD;
  Complete();
  Seconds(4.0);
  // Gives a sound's delay from the completion. A missing cue makes FirstAt return -1, so the
  // result is at most -1 and fails the comparison.
  auto cue = [&](const char* name) {
    return FirstAt("sound", t0, [&](const json& r) { return r["cue"] == name; }) - t0;
  };
  EXPECT_NEAR(cue("levelCompletePreSound"), 0.0, 1e-6);
  EXPECT_NEAR(cue("levelCompleteConfetti"), 0.5, 0.02);
  // Waits for the record that switches the panel on; records of it being switched off do not
  // count.
  double panel = FirstAt("active", t0, [](const json& r) {
                   return r["path"] == "Canvas/LevelCompletedPanel" && r["active"] == true;
                 }) - t0;
  EXPECT_NEAR(panel, 2.0, 0.02);
  double ads = FirstAt("ads", t0, [](const json& r) { return r["action"] == "ShowInterstitial"; }) - t0;
  EXPECT_NEAR(ads, 3.5, 0.02);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 150);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 1);
  EXPECT_EQ(gm().currentLevelNumber, 2);
  EXPECT_TRUE(gm().levelCompleteCheck);
  EXPECT_EQ(label("Canvas/LevelCompletedPanel/Panel/CoinsLine/Amount"), "+ 150");
  EXPECT_TRUE(board().completionEffect->activeSelf());
  EXPECT_EQ(LevelRecords("completed"), 1);

  // The video reward: four times the tally in all.
  Call("GameManager", "DoubleCoinsADFinished");
  // The completion has already paid 150, so the reward adds three times that, 450, to make 600.
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 600);
  EXPECT_EQ(label("Canvas/LevelCompletedPanel/Panel/CoinsLine/Amount"), "+ 600");
  // Locked after the payout, so the reward cannot be claimed again from this panel.
  EXPECT_FALSE(gm().DoubleCoinsButton->interactable);
}

TEST_F(GameFlow, ThreeFailuresOneSequenceThreeEvents) {
  StartWith();
  for (int i = 0; i < 3; ++i) Call("GameManager", "LevelFailed");
  // The two waits bracket the delay: the panel is closed at 0.9 seconds and open at 1.1. Counted
  // from the first call, the later failures do not push it back.
  Seconds(0.9);
  EXPECT_FALSE(active(gm().levelFailedPanel));
  Seconds(0.2);
  EXPECT_TRUE(active(gm().levelFailedPanel));
  EXPECT_FALSE(active(gm().gameplayPanel));
  Seconds(1.0);
  // Each call is logged as a failure, though the three share one panel sequence.
  EXPECT_EQ(LevelRecords("failed"), 3);
  int shows = 0;
  for (auto& r : Records("active"))
    if (r["path"] == "Canvas/LevelFailedPanel" && r["active"] == true) ++shows;
  EXPECT_EQ(shows, 1);

  // Completion is refused while the failed panel shows.
  Complete();
  // Longer than the two seconds a completion needs to open its panel, so a late one would be
  // noticed.
  Seconds(2.5);
  EXPECT_EQ(LevelRecords("completed"), 0);
  EXPECT_FALSE(active(gm().levelCompletedPanel));
}

TEST_F(GameFlow, FailureWhileCompletePanelShowsRevokesTheCompletion) {
  StartWith();
  gm().levelCoinsGained = 50;
  Complete();
  Seconds(2.1);
  ASSERT_TRUE(active(gm().levelCompletedPanel));
  Call("GameManager", "LevelFailed");
  // Checked without running a frame: the completion is undone within the call, while the failed
  // panel still waits its second.
  EXPECT_FALSE(active(gm().levelCompletedPanel));
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 0);
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 50);  // paid coins stay paid
  ASSERT_EQ(LevelRecords("failed"), 1);
  // The completion had already moved the game on to level 2, and the record bears that number
  // although the current level is back at 1.
  EXPECT_EQ(LevelRecords("failed", 2), 1);
  Seconds(1.1);
  EXPECT_TRUE(active(gm().levelFailedPanel));
}

TEST_F(GameFlow, ZeroTallyPaysNothing) {
  StartWith();
  Complete();
  Seconds(2.1);
  EXPECT_EQ(label("Canvas/LevelCompletedPanel/Panel/CoinsLine/Amount"), "+ 0");
  // The reward multiplies the tally, so a tally of zero pays nothing here too.
  Call("GameManager", "DoubleCoinsADFinished");
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 0);
}

TEST_F(GameFlow, FreeCoinsAndSkipRewards) {
  StartWith({{"Coins", 20}});
  Call("GameManager", "GetFreeCoinsAdFinished");
  // The 20 stored coins plus a reward of 500.
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 520);
  EXPECT_EQ(label("Canvas/MenuPanel/CoinBox/Coins"), "520");

  gm().levelFailedPanel->SetActive(true);
  Call("GameManager", "SkipLevelAdFinished");
  // The skip earned by the video waits one second: the level is still 1 at 0.95 seconds and is 2
  // at 1.05.
  Seconds(0.95);
  EXPECT_EQ(gm().currentLevelNumber, 1);
  Seconds(0.1);
  EXPECT_EQ(gm().currentLevelNumber, 2);
}

TEST_F(GameFlow, ApplicationPauseHoldsTheCompletionAndItGoesOnAfterResume) {
  StartWith();
  Complete();
  Seconds(1.0);
  engine().SetApplicationPaused(true);
  // Paused time must not count. One second was played before the pause, and 0.9 after it makes
  // 1.9, short of the panel's two seconds; the last 0.2 takes it to 2.1.
  Seconds(5.0);
  EXPECT_FALSE(active(gm().levelCompletedPanel));
  engine().SetApplicationPaused(false);
  Seconds(0.9);
  EXPECT_FALSE(active(gm().levelCompletedPanel));
  Seconds(0.2);
  EXPECT_TRUE(active(gm().levelCompletedPanel));
  // The hourly backdrop check was held, not cancelled.
  EXPECT_TRUE(gm().IsInvoking("CheckSystemTime"));
}

TEST_F(GameFlow, EscapeOpensQuitOnlyAtTheMenu) {
  StartWith();
  Key(KeyCode::Escape);
  EXPECT_TRUE(active(gm().quitGamePanel));
  gm().quitGamePanel->SetActive(false);
  Call("GameManager", "MoveCameraToNextLevel");
  // Three frames in, the camera has left the menu but not yet reached the board, and Escape must
  // already be refused.
  Frames(3);
  Key(KeyCode::Escape);
  EXPECT_FALSE(active(gm().quitGamePanel));
}

// The hour on the session's clock and whether the night backdrop is expected for it.
struct HourCase {
  int hour;
  bool night;
};
class Backdrop : public GameFlow, public ::testing::WithParamInterface<HourCase> {};
TEST_P(Backdrop, FollowsTheClock) {
  // Set before start-up, which picks the backdrop in its first frame.
  hour = GetParam().hour;
  StartWith();
  EXPECT_EQ(gm()._nightMode->enabled(), GetParam().night);
  // Both images are checked, because a switch that turned one on without turning the other off
  // would leave them overlapping.
  EXPECT_EQ(gm()._dayMode->enabled(), !GetParam().night);
}
// The change lies between 12 and 13, so both sides of it are tested; hour 0 counts as day.
INSTANTIATE_TEST_SUITE_P(Hours, Backdrop, ::testing::Values(HourCase{0, false}, HourCase{12, false},
                                                            HourCase{13, true}, HourCase{23, true}));

TEST_F(GameFlow, TappingAPinStartsItAndCounts) {
  StartWith();
  Call("GameManager", "MoveCameraToNextLevel");
  Settle();
  auto* pin = Find("board:Pin1")->GetComponent<PinScript>();
  TapObject("board:Pin1/Bar");
  EXPECT_TRUE(pin->startMovement);
  // A tap that starts a pin adds 50 to the level's tally. This is not yet in the stored coins,
  // which are paid on completion.
  EXPECT_EQ(gm().levelCoinsGained, 50);
  Tap({-20, -60});  // nothing there
  EXPECT_EQ(gm().levelCoinsGained, 50);
  int pinCues = 0;
  for (auto& r : Records("sound"))
    if (r["cue"] == "pinMove") ++pinCues;
  // Two taps were made and one hit a pin, so there is one cue: a miss makes no pin sound.
  EXPECT_EQ(pinCues, 1);
  // Blocked while a result panel shows.
  gm().levelFailedPanel->SetActive(true);
  TapObject("board:Pin1/Bar");
  EXPECT_EQ(gm().levelCoinsGained, 50);
}

TEST_F(GameFlow, SelectedBallOutsideTheCatalogueFallsBackToTheDefault) {
  StartWith({{"SelectedBall", 99}});
  ASSERT_EQ(gm()._balls.size(), 20u);
  for (auto& b : gm()._balls) EXPECT_TRUE(b);
  // The fallback applies to the balls built, and the stored choice stays as it was.
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedBall"), 99);
  EXPECT_TRUE(LogContains("SelectedBall 99"));
}

struct SkinCase {
  // `gameBalls` sets how many balls are built, which matters for skins that share two sprites
  // among the set.
  int skin, gameBalls;
  std::vector<std::string> sprites;  // expected sprite of each ball, "candy" for any candy
};
class BallSkins : public GameFlow, public ::testing::WithParamInterface<SkinCase> {};
// Does not use StartWith, because the ball count has to be changed after Start() has made the
// GameManager and before the first frame builds the set.
TEST_P(BallSkins, FollowTheCatalogue) {
  auto c = GetParam();
  session();
  PlayerPrefs::SetInt("SelectedBall", c.skin);
  Start();
  GameManager::Instance->gameBalls = c.gameBalls;
  Frames(1);
  ASSERT_EQ(gm()._balls.size(), c.sprites.size());
  for (size_t i = 0; i < c.sprites.size(); ++i) {
    std::string s = gm()._balls[i]->GetComponent<SpriteRenderer>()->sprite->name;
    if (c.sprites[i] == "candy") {
      // rfind with position 0 tests the start of the name: which candy a ball gets is left open.
      EXPECT_EQ(s.rfind("ball_candy_", 0), 0u) << s;
    } else {
      EXPECT_EQ(s, c.sprites[i]) << i;
    }
  }
}
// Skin 14 divides the set in two, and the odd ball goes to the second sprite: five balls give two
// and three. With a single ball, as for skin 13, the first share is empty and the ball gets sprite
// 1.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, BallSkins,
    ::testing::Values(SkinCase{7, 3, {"ball_plain_7", "ball_plain_7", "ball_plain_7"}},
                      SkinCase{14, 5, {"ball_reward20_0", "ball_reward20_0", "ball_reward20_1", "ball_reward20_1",
                                       "ball_reward20_1"}},
                      SkinCase{13, 1, {"ball_reward10_1"}}, SkinCase{10, 4, {"candy", "candy", "candy", "candy"}}));

TEST_F(GameFlow, ChangingSkinReplacesTheSet) {
  StartWith();
  PlayerPrefs::SetInt("SelectedBall", 3);
  // Takes the new skin from the stored preference, so the value has to be written before the call.
  Call("GameManager", "OnBallsChanged");
  Frames(1);
  // The frame before this lets the old balls go; if they stayed, the container would hold 40.
  EXPECT_EQ(gm().ballsContainer->children().size(), 20u);
  EXPECT_EQ(gm()._balls[0]->GetComponent<SpriteRenderer>()->sprite->name, "ball_plain_3");
}

TEST_F(GameFlow, ChangingPinHeadReskinsTheBoard) {
  StartWith();
  gm().selectedPinNumber = 4;
  Call("GameManager", "OnChangePinHead");
  auto* pin = Find("board:Pin1")->GetComponent<PinScript>();
  // Read without running a frame: the pins already on the board are changed within the call, with
  // no rebuild.
  EXPECT_EQ(pin->thisPinHead->sprite->name, "pinhead_4");
}

// ---- counters, driven by their trigger hook with a real ball's collider ----

class Counters : public GameFlow {
 protected:
  Collider2D* ball(int i = 0) { return gm()._balls[static_cast<size_t>(i)]->GetComponent<Collider2D>(); }
  // Makes a bare object with a tag and a collider. Its position does not matter, since the tests
  // hand the collider straight to the trigger hook.
  Collider2D* tagged(const char* tag) {
    GameObject* o = scene().CreateObject("thing");
    o->setTag(Tag(tag));
    return o->AddComponent<CircleCollider2D>();
  }
};

TEST_F(Counters, CupCompletesOnceOnTheEntryThatReachesTheSetSize) {
  StartWith();
  auto* cup = Find("board:CupCounter")->GetComponent<LevelCounterChecker>();
  // The cup counts entries, not distinct balls, so 19 entries by one ball bring it to one short of
  // the 20 in the set.
  for (int i = 0; i < 19; ++i) cup->OnTriggerEnter2D(ball(0));  // the same ball, counted each time
  EXPECT_EQ(LevelRecords("completed"), 0);
  cup->OnTriggerEnter2D(ball(1));
  EXPECT_EQ(LevelRecords("completed"), 1);
  EXPECT_EQ(board().endPipeHead->color, board().blueColor);
  cup->OnTriggerEnter2D(ball(2));
  // The 21st entry is past the set size and must not complete the level a second time.
  EXPECT_EQ(LevelRecords("completed"), 1);
}

TEST_F(Counters, PoisonInTheCupFailsWhateverTheCount) {
  StartWith();
  auto* cup = Find("board:CupCounter")->GetComponent<LevelCounterChecker>();
  // No ball has entered yet, so the failure cannot depend on the cup's count.
  cup->OnTriggerEnter2D(tagged("Poision"));
  EXPECT_EQ(board().endPipeHead->color, board().redColor);
  EXPECT_EQ(LevelRecords("failed"), 1);
}

TEST_F(Counters, LavaInTheCupFails) {
  StartWith();
  Find("board:CupCounter")->GetComponent<LevelCounterChecker>()->OnTriggerEnter2D(tagged("Lava"));
  EXPECT_EQ(LevelRecords("failed"), 1);
}

TEST_F(Counters, StartCounterTintsAndClosesMenuPipesOnTheLastBall) {
  StartWith();
  auto* start = Find("board:StartCounter")->GetComponent<LevelStartCounter>();
  for (int i = 0; i < 19; ++i) start->OnTriggerEnter2D(ball(i));
  // With 19 of 20 balls in, the pipe must stay, as the last ball still has to come through it.
  EXPECT_TRUE(gm().menuPipe01->activeSelf());
  EXPECT_NE(board().startPipeHead->color, board().blueColor);
  start->OnTriggerEnter2D(ball(19));
  EXPECT_FALSE(gm().menuPipe01->activeSelf());
  EXPECT_FALSE(gm().menuPipe03->activeSelf());
  EXPECT_EQ(board().startPipeHead->color, board().blueColor);
}

TEST_F(Counters, MenuCounterMovesTheCameraOncePerRun) {
  // The flag records that the menu counter has done its work. It is static, so an earlier test may
  // have left it set.
  GameManager::restartGame = false;
  StartWith();
  auto* menu = Find("Menu/MenuCounter")->GetComponent<MenuCounterChecker>();
  for (int i = 0; i < 20; ++i) menu->OnTriggerEnter2D(ball(i));
  EXPECT_TRUE(GameManager::restartGame);
  EXPECT_FLOAT_EQ(cam().targetPositionY, -38.4f);
  Settle();
  Call("GameManager", "GoToHome");
  // Going home does not clear the flag, so a second full count leaves the camera on the menu.
  for (int i = 0; i < 20; ++i) menu->OnTriggerEnter2D(ball(i));
  EXPECT_FLOAT_EQ(cam().targetPositionY, 0);
  // Puts the static flag back, so that later tests in the same process do not inherit it.
  GameManager::restartGame = false;
}

// ---- the whole thing under physics ----

TEST_F(GameFlow, BallsFallFromTheMenuIntoLevelOneAndCompleteIt) {
  GameManager::restartGame = false;
  StartWith();
  // The menu's rope holds the ball set until the play button releases it.
  ASSERT_TRUE(Call("Menu/MenuRope", "BreakLink"));
  // Time for the whole set to fall through the menu counter and the start pipe, with the camera
  // sliding down meanwhile. The checks below confirm each of these before the pin is tapped.
  Seconds(8);
  EXPECT_TRUE(GameManager::restartGame) << "the menu counter saw every ball";
  EXPECT_FLOAT_EQ(cam().targetPositionY, -38.4f);
  EXPECT_FALSE(gm().menuPipe01->activeSelf()) << "every ball entered level 1's start pipe";
  // Pulling this one pin is enough to finish level 1: the released balls fill the cup without
  // further input.
  TapObject("board:Pin1/Bar");
  Seconds(8);
  EXPECT_EQ(LevelRecords("completed"), 1);
  // The completion came some time within the eight seconds above, so two more are enough for its
  // panel to open.
  Seconds(2);
  EXPECT_TRUE(active(gm().levelCompletedPanel));
  GameManager::restartGame = false;
}

}  // namespace
}  // namespace pf::test
