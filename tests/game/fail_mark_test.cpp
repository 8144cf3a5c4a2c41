// Why an attempt failed, told at once: a ring where it happened and the failed panel naming it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/ui/ui.hpp"
#include "game/fail_mark.hpp"
#include "game/game_manager.hpp"
#include "pieces/hazard_record.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

// Feeds hazards to the running game and checks the two things the player sees: the ring's place
// and the words on the failed panel. The table test places tagged pieces itself and passes them to
// RecordHazard, restarting the level before each case, while the last test taps a real pin and
// lets physics cause the failure. Both start from ToFirstBoard, and both read the mark and the
// message again after a restart, because a fresh attempt must show neither.
constexpr const char* kMessage = "Canvas/LevelFailedPanel/Panel/Message";

class FailMarkTest : public GameTest {
 protected:
  GameObject& Mark() { return *Find("FailMark"); }
  std::string Message() { return Find(kMessage)->GetComponent<ui::Text>()->text; }
  int Sounds(const std::string& cue) {
    int n = 0;
    for (auto& r : Records("sound")) n += r["cue"] == cue;
    return n;
  }
  // Gives up quietly after 600 frames, so a board that never opens shows up as a failure in the
  // checks that follow.
  void UntilInPlay() {
    for (int i = 0; i < 600 && !GameManager::Instance->gameplayPanel->activeInHierarchy(); ++i) Frames(1);
    Seconds(0.2);
  }
  void ToFirstBoard() {
    // The flag is static and outlives a test, so it is cleared before Start().
    GameManager::restartGame = false;
    Start();
    Frames(2);
    Press("Canvas/MenuPanel/PlayButton");
    UntilInPlay();
  }
};

TEST_F(FailMarkTest, EachCauseIsMarkedWhereItHappenedAndNamed) {
  ToFirstBoard();
  const std::string lost = Message();
  struct Case {
    const char* event;
    const char* tag;
    FailCause cause;
  } cases[] = {
      {"ball", "BurstingSpikes", FailCause::Spikes}, {"ball", "Blade", FailCause::Blade},
      {"ball", "Poision", FailCause::Poison},        {"ball", "Drum", FailCause::Acid},
      {"ball", "Lava", FailCause::Lava},             {"blast", "Bomb", FailCause::Blast},
      {"cup", "Poision", FailCause::PoisonInCup},    {"cup", "Lava", FailCause::LavaInCup},
      {"heart", "Untagged", FailCause::Heart},
      // Nothing that fails no level is marked.
      {"portal", "Untagged", FailCause::None},
      {"ball", "Bricks", FailCause::None},
  };
  std::set<std::string> messages;
  // Raised by 1.5 before use, so the pieces stand at -2.5, -1, 0.5 and so on. A ring left over
  // from an earlier case would be in the wrong place.
  float x = -4;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " " + c.tag);
    GameManager::Instance->RestartLevel();  // a fresh attempt: nothing marked
    Frames(2);
    ASSERT_FALSE(Mark().activeSelf());
    EXPECT_EQ(Message(), lost);
    GameObject* piece = scene().CreateObject("Piece", GameManager::Instance->_currentLevel.get());
    piece->setTag(Tag(c.tag));
    piece->transform.setPosition({x += 1.5f, -30, 0});
    EXPECT_EQ(FailCauseOf(c.event, *piece), c.cause);
    // Earlier cases have buzzed already, so the sound is measured as a difference.
    int buzz = Sounds("cupSpoilt");
    RecordHazard(c.event, *piece);
    Frames(1);
    bool silent = c.cause == FailCause::PoisonInCup || c.cause == FailCause::LavaInCup || c.cause == FailCause::Lava;
    EXPECT_EQ(Sounds("cupSpoilt") - buzz, silent ? 1 : 0) << "only what no piece sounds buzzes";
    if (c.cause == FailCause::None) {
      EXPECT_FALSE(Mark().activeSelf());
      EXPECT_EQ(Message(), lost);
      continue;
    }
    ASSERT_TRUE(Mark().activeSelf());
    Vec3 at = Mark().transform.position();
    EXPECT_NEAR(at.x, x, 1e-4);
    EXPECT_NEAR(at.y, -30, 1e-4);
    EXPECT_NE(Message(), lost);
    messages.insert(Message());
    // A second cause in the same attempt keeps the first one's place and name.
    std::string first = Message();
    GameObject* other = scene().CreateObject("Other", GameManager::Instance->_currentLevel.get());
    // The second hazard needs a cause unlike the first, or an overwritten message would read the
    // same: spikes are followed by lava, the rest by spikes.
    other->setTag(Tag(c.cause == FailCause::Spikes ? "Lava" : "BurstingSpikes"));
    other->transform.setPosition({x + 8, -20, 0});
    RecordHazard("ball", *other);
    Frames(1);
    EXPECT_NEAR(Mark().transform.position().x, x, 1e-4);
    EXPECT_EQ(Message(), first);
  }
  // Eleven cases less the two with no cause leave nine messages; a shared wording would shrink the
  // set.
  EXPECT_EQ(messages.size(), 9u) << "each cause has its own words";
}

// Level 1's failing tap on the real board: the ring stands on the spikes before the panel comes,
// the panel names them, and a retry takes both back.
TEST_F(FailMarkTest, TheFailingTapOfLevelOneMarksTheSpikesUntilTheRetry) {
  ToFirstBoard();
  Seconds(1.5);
  TapObject("board:Pin2/Bar");
  GameManager& gm = *GameManager::Instance;
  // Stops on the first frame with the ring, which lets the next check catch the panel still
  // closed.
  for (int i = 0; i < 900 && !Mark().activeSelf(); ++i) Frames(1);
  ASSERT_TRUE(Mark().activeSelf());
  EXPECT_FALSE(gm.levelFailedPanel->activeSelf()) << "seen before the panel covers the board";
  Vec3 at = Mark().transform.position();
  // Starts huge so that finding neither spike piece fails the distance check.
  float nearest = 1e9f;
  for (const char* p : {"board:TopSidePitSpikes0", "board:TopSidePitSpikes1"})
    if (GameObject* s = Find(p)) {
      Vec3 q = s->transform.position();
      nearest = std::min(nearest, std::hypot(at.x - q.x, at.y - q.y));
    }
  EXPECT_LT(nearest, 3.0f);
  EXPECT_EQ(Message(), "A ball hit the spikes!");
  Seconds(1.5);
  ASSERT_TRUE(gm.levelFailedPanel->activeSelf());
  EXPECT_EQ(Message(), "A ball hit the spikes!");
  Seconds(2.5);  // its buttons come in last
  Press("Canvas/LevelFailedPanel/Panel/Buttons/RestartButton");
  Frames(2);
  EXPECT_FALSE(Mark().activeSelf());
  EXPECT_EQ(Message(), "A ball was lost!");
}

}  // namespace
}  // namespace pf::test
