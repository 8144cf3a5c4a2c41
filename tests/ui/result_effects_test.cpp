// The result panels' effects fill the panel's own intervals: stars stamped one by one with a
// sound each, the coins counting up to the award, the confetti bursting from the cup.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "ui/coin_flight.hpp"
#include "ui/reward_progress.hpp"
#include "pieces/confetti_burst.hpp"
#include "tests/ui/screens_fixture.hpp"

namespace pf::test {
namespace {

class ResultEffects : public ScreensTest {};

TEST_F(ResultEffects, StarsStampOneByOneAndTheCoinsCountUp) {
  StartWith();
  ToFirstBoard();
  gm().levelCoinsGained = 150;
  Call("GameManager", "LevelComplete");
  Seconds(2.0);  // the panel shows 2 s into the completion
  ASSERT_TRUE(On("Canvas/LevelCompletedPanel"));
  auto starShown = [&](int i) {
    return Find("Canvas/LevelCompletedPanel/Panel/Stars/Star" + std::to_string(i))->transform.localScale.x > 0.5f;
  };
  auto stamps = [&] {
    int n = 0;
    for (auto& r : Records("sound")) n += r["cue"] == "starStamp";
    return n;
  };
  auto& amount = Find("Canvas/LevelCompletedPanel/Panel/CoinsLine/Amount")->GetComponent<ui::Text>()->text;
  // The rays behind the stars: hidden until the first star lands, then grown in and turning.
  Transform& rays = Find("Canvas/LevelCompletedPanel/Panel/Rays")->transform;
  // The stars' sockets are on the card from its first frame: it never shows as an empty card.
  for (int i = 0; i < 3; ++i) {
    GameObject* slot = Find("Canvas/LevelCompletedPanel/Panel/Stars/Slot" + std::to_string(i));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->activeInHierarchy());
    EXPECT_GT(slot->transform.localScale.x, 0.5f);
  }
  std::vector<int> landedAt;  // frame count since the panel showed, per stamp
  int countingAt = -1;        // the first frame that shows a number above 0
  std::vector<std::string> amounts;
  std::vector<float> raysAtStamp, turnAtStamp;
  for (int f = 0; f < 150; ++f) {
    int before = stamps();
    if (before == 0) {
      EXPECT_EQ(rays.localScale.x, 0) << "frame " << f;
    }
    Frames(1);
    if (stamps() > before) {
      landedAt.push_back(f);
      raysAtStamp.push_back(rays.localScale.x);
      turnAtStamp.push_back(rays.localRotation);
    }
    if (amounts.empty() || amounts.back() != amount) amounts.push_back(amount);
    if (countingAt < 0 && amount != "+ 0") countingAt = f;
  }
  ASSERT_EQ(raysAtStamp.size(), 3u);
  EXPECT_LT(raysAtStamp[0], 0.2f);
  EXPECT_GT(raysAtStamp[1], raysAtStamp[0]);
  EXPECT_FLOAT_EQ(rays.localScale.x, 1.0f);
  EXPECT_NE(turnAtStamp[2], turnAtStamp[1]) << "turning";
  ASSERT_EQ(landedAt.size(), 3u) << "one sound per star";
  EXPECT_GT(landedAt[1] - landedAt[0], 10) << "one by one, not at once";
  EXPECT_GT(landedAt[2] - landedAt[1], 10);
  // The win is full as the card arrives: the first star lands with it (the card grows in over
  // 0.1 to 0.55 s) and the coins count while the stars land, not after them.
  EXPECT_LE(landedAt[0], 33);
  EXPECT_GE(countingAt, 0);
  EXPECT_LT(countingAt, landedAt[2]);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(starShown(i));
  EXPECT_EQ(amounts.front(), "+ 0");
  EXPECT_EQ(amounts.back(), "+ 150");
  EXPECT_GT(amounts.size(), 5u) << "it counts up through the numbers between";
}

// The reward's coins fly to the pill, which counts from the balance before to the balance after
// as they land, all before the interstitial (1.5 s after the panel shows).
TEST_F(ResultEffects, CoinsFlyToThePillAndItCountsUpAsTheyLand) {
  StartWith();
  ToFirstBoard();
  PlayerPrefs::SetInt("Coins", 40);
  gm().levelCoinsGained = 120;
  Call("GameManager", "LevelComplete");
  Seconds(2.0);
  ASSERT_TRUE(On("Canvas/LevelCompletedPanel"));
  auto* flight = Find("Canvas/LevelCompletedPanel/CoinFlight")->GetComponent<CoinFlight>();
  auto& count = Find("Canvas/LevelCompletedPanel/CoinFlight/CoinPill/Coins")->GetComponent<ui::Text>()->text;
  EXPECT_EQ(count, "40") << "the balance before the reward";
  int mostInAir = 0;
  std::vector<std::string> counts{count};
  for (int f = 0; f < 90; ++f) {  // 1.5 s
    Frames(1);
    int inAir = 0;
    for (auto& c : flight->coins) inAir += c->gameObject()->activeSelf();
    mostInAir = std::max(mostInAir, inAir);
    if (counts.back() != count) counts.push_back(count);
  }
  EXPECT_GE(mostInAir, 2) << "several coins in the air at once";
  EXPECT_EQ(flight->landed(), static_cast<int>(flight->coins.size()));
  EXPECT_EQ(count, "160");
  EXPECT_EQ(counts.size(), flight->coins.size() + 1) << "a step per coin landing";
  for (auto& c : flight->coins) EXPECT_FALSE(c->gameObject()->activeSelf()) << "none left in the air";
  Vec2 pill = Find("Canvas/LevelCompletedPanel/CoinFlight/CoinPill")->GetComponent<ui::RectTransform>()->anchoredPosition;
  Vec2 topBar = Find("Canvas/GameplayPanel/CoinBox")->GetComponent<ui::RectTransform>()->anchoredPosition;
  EXPECT_EQ(pill.x, topBar.x) << "where the top bar's pill stands";
  EXPECT_EQ(pill.y, topBar.y);
}

// Under the coins, the bar towards the next reward ball: it shows where the count stood before
// this level and steps up by it while the coins fly; past the last reward it stands full.
TEST_F(ResultEffects, TheRewardBarStepsUpByTheLevelJustCompleted) {
  struct Case {
    int completedBefore;
    const char* before;
    const char* after;
    float fill;
    int ball;  // the reward set pictured
  };
  const Case cases[] = {{0, "0 / 10", "1 / 10", 0.1f, 0},   {8, "8 / 10", "9 / 10", 0.9f, 0},
                        {9, "9 / 10", "10 / 10", 1.0f, 0},  {10, "0 / 10", "1 / 10", 0.1f, 1},
                        {29, "9 / 10", "10 / 10", 1.0f, 2}, {30, "", "", 1.0f, 2}};
  StartWith();
  ToFirstBoard();
  Call("GameManager", "LevelComplete");
  Seconds(2.0);
  ASSERT_TRUE(On("Canvas/LevelCompletedPanel"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.completedBefore);
    // Shown again as the completion shows it, with the count already raised.
    gm().levelCompletedPanel->SetActive(false);
    Frames(1);
    PlayerPrefs::SetInt("LevelCompleted", c.completedBefore + 1);
    gm().levelCompletedPanel->SetActive(true);
    const std::string at = "Canvas/LevelCompletedPanel/Panel/Reward/";
    auto& count = Find(at + "Count")->GetComponent<ui::Text>()->text;
    auto* fill = Find(at + "Bar/Fill")->GetComponent<ui::Image>();
    EXPECT_EQ(count, c.before);
    Seconds(1.6);
    EXPECT_EQ(count, c.after);
    EXPECT_NEAR(fill->fillAmount, c.fill, 1e-4);
    EXPECT_EQ(Find(at + "Caption")->GetComponent<ui::Text>()->text,
              c.completedBefore >= 30 ? "ALL BALLS WON" : "NEW BALL");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Find(at + "Ball" + std::to_string(k))->activeSelf(), k == c.ball) << k;
  }
}

// The cup shows how full it is on its face: hidden on the menu, "0/20" as the board starts,
// counting each ball in with a pop, gold once all are in.
TEST_F(ResultEffects, TheCupCountsItsBallsOnItsFace) {
  StartWith();
  GameObject* label = Find("Canvas/Hints/CupCount");
  ASSERT_NE(label, nullptr);
  Frames(2);
  EXPECT_FALSE(label->activeSelf()) << "not on the menu";
  ToFirstBoard();
  Seconds(4);
  ASSERT_TRUE(label->activeSelf());
  auto& count = Find("Canvas/Hints/CupCount/Count")->GetComponent<ui::Text>()->text;
  EXPECT_EQ(count, "0/" + std::to_string(gm().gameBalls));
  TapObject("board:Pin1");
  std::vector<std::string> seen{count};
  float biggest = 1;
  for (int f = 0; f < 1200 && LevelRecords("completed") == 0; ++f) {
    Frames(1);
    if (seen.back() != count) seen.push_back(count);
    biggest = std::max(biggest, label->transform.localScale.x);
  }
  ASSERT_EQ(LevelRecords("completed"), 1);
  EXPECT_EQ(count, std::to_string(gm().gameBalls) + "/" + std::to_string(gm().gameBalls));
  EXPECT_GE(seen.size(), 5u) << "counted up as the balls came in";
  EXPECT_GT(biggest, 1.5f) << "a pop as a ball lands, the largest as the last one does";
  auto color = Find("Canvas/Hints/CupCount/Count")->GetComponent<ui::Text>()->color;
  EXPECT_LT(color.b, 0.5f) << "gold when full";
  // On the cup's face: its centre within the cup picture's width on the screen.
  auto* rt = label->GetComponent<ui::RectTransform>();
  Vec3 cup = Find("board:CupBody")->transform.position();
  Vec3 at = Camera::main()->WorldToScreenPoint(cup);
  EXPECT_NEAR(rt->screenRect().center().x, at.x, 5);
  Seconds(2.5);
  ASSERT_TRUE(On("Canvas/LevelCompletedPanel"));
  EXPECT_FALSE(label->activeSelf()) << "not over the result panel's dimmed board";
}

TEST_F(ResultEffects, ConfettiBurstsUpFromTheCupAndFallsBack) {
  StartWith();
  ToFirstBoard();
  GameObject* effect = Find("board:CompletionEffect");
  ASSERT_NE(effect, nullptr);
  ASSERT_GE(effect->children().size(), 40u) << "dozens of pieces";
  Call("GameManager", "LevelComplete");
  Seconds(0.6);  // the effect shows 0.5 s in
  ASSERT_TRUE(effect->activeInHierarchy());
  float origin = effect->transform.position().y;
  Seconds(0.3);
  float highest = -1e9f, spreadMin = 1e9f, spreadMax = -1e9f, turned = 0;
  for (auto& p : effect->children()) {
    highest = std::max(highest, p->transform.position().y);
    spreadMin = std::min(spreadMin, p->transform.position().x);
    spreadMax = std::max(spreadMax, p->transform.position().x);
    turned += p->transform.localRotation != 0;
  }
  EXPECT_GT(highest, origin + 2) << "up from the cup";
  EXPECT_GT(spreadMax - spreadMin, 3) << "spread out";
  EXPECT_GT(turned, 30) << "spinning";
  Seconds(3);
  int below = 0;
  for (auto& p : effect->children()) below += p->transform.position().y < highest;
  EXPECT_GT(below, 40) << "and falls back";
}

TEST_F(ResultEffects, TheTopBarNamesTheLevelInPlay) {
  StartWith();
  ToFirstBoard();
  auto label = [&] { return Find("Canvas/GameplayPanel/Level")->GetComponent<ui::Text>()->text; };
  EXPECT_EQ(label(), "LEVEL 1");
  Call("GameManager", "LevelComplete");
  Seconds(2.5);
  EXPECT_EQ(label(), "LEVEL 1") << "still the board just won";
  Call("GUI_Complete", "NextLevelButton");
  Seconds(0.5);
  EXPECT_EQ(label(), "LEVEL 2");
}

// Each paying tap shows its coins where the finger was: they rise and fade, then hide.
TEST_F(ResultEffects, ATapsCoinsRiseFromTheFingerAndFade) {
  StartWith();
  ToFirstBoard();
  Seconds(4);
  GameObject* pop = Find("Canvas/Hints/TapCoins");
  auto& rt = *pop->GetComponent<ui::RectTransform>();
  auto& amount = *Find("Canvas/Hints/TapCoins/Amount")->GetComponent<ui::Text>();
  EXPECT_FALSE(pop->activeSelf());
  TapObject("board:Pin1");
  ASSERT_EQ(gm().levelCoinsGained, 50);
  EXPECT_TRUE(pop->activeSelf());
  EXPECT_EQ(amount.text, "+50");
  // At the finger: the pop's screen rectangle stands just above where the tap went down.
  Vec2 finger = Input::mousePosition();
  ui::Rect r = pop->GetComponent<ui::RectTransform>()->screenRect();
  EXPECT_NEAR(r.center().x, finger.x, r.width / 2 + 1);
  EXPECT_GT(r.center().y, finger.y);
  float y0 = rt.anchoredPosition.y;
  Seconds(0.5);
  EXPECT_GT(rt.anchoredPosition.y, y0 + 50) << "it rises";
  EXPECT_LT(amount.color.a, 1.0f) << "and fades";
  Seconds(0.5);
  EXPECT_FALSE(pop->activeSelf());
}

}  // namespace
}  // namespace pf::test
