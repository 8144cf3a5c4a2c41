// Balls dying on hazards in the real physics: effect, cue, failure; blades, drums and bricks.
#include "engine/audio/audio_source.hpp"
#include "engine/physics/liquid.hpp"
#include "pieces/balls_script.hpp"
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

struct Death {
  const char* hazard;
  const char* board;
  Vec2 drop;           // board point above the hazard
  const char* effect;  // root name of the effect left behind
  const char* cue;     // "" for none
  bool splash = false;  // the effect has its own sound (a ball into liquid splashes), before the cue
};

class HazardDeath : public PiecesGame, public ::testing::WithParamInterface<Death> {};

TEST_P(HazardDeath, LeavesItsEffectForHalfASecondPlaysItsCueAndFailsTheLevel) {
  const Death& d = GetParam();
  StartWithBoard(d.board);
  int sounds = static_cast<int>(Records("sound").size());
  GameObject* b = Drop(0, d.drop);
  ASSERT_TRUE(RunUntil([&] { return !b->activeSelf(); }, 4)) << d.hazard << ": the ball never died";
  EXPECT_EQ(Failures(), 1);
  ASSERT_TRUE(Root(d.effect)) << d.hazard;
  float died = Time::time;

  auto cues = Records("sound");
  std::vector<std::string> played;
  for (size_t i = static_cast<size_t>(sounds); i < cues.size(); ++i)
    if (cues[i]["cue"] != "ballContact") played.push_back(cues[i]["cue"]);  // not the balls' own knocks
  if (std::string(d.cue).empty()) EXPECT_TRUE(played.empty()) << d.hazard << " made a sound: " << played.at(0);
  else if (d.splash) EXPECT_EQ(played, (std::vector<std::string>{d.effect, d.cue})) << d.hazard;
  else EXPECT_EQ(played, std::vector<std::string>{d.cue}) << d.hazard;

  Seconds(0.4);
  EXPECT_TRUE(Root(d.effect));
  RunUntil([&] { return Time::time >= died + 0.55f; });
  EXPECT_FALSE(Root(d.effect)) << d.hazard << ": the effect outlived its half second";
  EXPECT_TRUE(std::find(game()._balls.begin(), game()._balls.end(), b) != game()._balls.end())
      << "a dead ball stays in the set";
}

INSTANTIATE_TEST_SUITE_P(Hazards, HazardDeath,
                         ::testing::Values(Death{"spikes", "hazards", {-4.0f, 0.0f}, "DeathBurst", "ballsPop"},
                                           Death{"blade", "hazards", {3.2f, 1.2f}, "DeathBurst", "ballsPop"},
                                           // The melt plays no cue; the fail mark buzzes for it.
                                           Death{"lava", "hazards", {1.0f, -8.5f}, "DeathLava", "cupSpoilt"},
                                           Death{"poison", "poison", {-6.2f, 6.2f}, "DeathSmoke", "deathByAcid", true},
                                           Death{"drum", "poison", {-6.2f, -0.6f}, "DeathSmoke", "deathByAcid", true},
                                           // Just inside the rim: the opening is wider than
                                           // three balls and the acid reaches up to it.
                                           Death{"drum_rim", "poison", {-5.0f, -1.4f}, "DeathSmoke",
                                                 "deathByAcid", true}),
                         [](const auto& info) { return std::string(info.param.hazard); });

class Hazards : public PiecesGame {};

TEST_F(Hazards, ManyDeathsFailOnceButReportEveryDeath) {
  StartWithBoard("hazards");
  for (int i = 0; i < 3; ++i) Drop(i, {-4.6f + 0.6f * i, 0.5f + 1.0f * i});
  ASSERT_TRUE(RunUntil([&] { return !ball(0)->activeSelf() && !ball(1)->activeSelf() && !ball(2)->activeSelf(); }));
  Seconds(2.5);
  EXPECT_EQ(Failures(), 3);
  EXPECT_EQ(Count("active", "path", "Canvas/LevelFailedPanel"), 1) << "one failure sequence, one panel";
}

// Bursts in one physics step: a blade is heard once, spikes restart the cue for each ball.
TEST_F(Hazards, SimultaneousBurstsOnABladeAreHeardOnceOnSpikesEachTime) {
  struct Case {
    Vec2 a, b;
    int pops;
  };
  StartWithBoard("hazards");
  for (const Case& c : {Case{{2.85f, 1.2f}, {3.55f, 1.2f}, 1}, Case{{-4.3f, 0.0f}, {-3.7f, 0.0f}, 2}}) {
    SCOPED_TRACE(c.pops == 1 ? "blade" : "spikes");
    int before = Sounds("ballsPop");
    GameObject* a = Drop(2 * c.pops, c.a);
    GameObject* b = Drop(2 * c.pops + 1, c.b);
    ASSERT_TRUE(RunUntil([&] { return !a->activeSelf() && !b->activeSelf(); }, 3));
    EXPECT_EQ(Sounds("ballsPop") - before, c.pops);
    Seconds(0.5);
  }
}

TEST_F(Hazards, BladesTurnFivePerFrameEvenWhilePaused) {
  StartWithBoard("hazards");
  GameObject* blade = onBoard("Blade");
  float r0 = blade->transform.localRotation;
  Time::timeScale = 0;
  Frames(18);
  EXPECT_FLOAT_EQ(blade->transform.localRotation - r0, 90.0f);
  Time::timeScale = 1;
}

TEST_F(Hazards, AcidDrumSwallowsPoisonSilentlyAndTheLevelGoesOn) {
  StartWithBoard("poison");
  auto* poison = onBoard("Poison")->GetComponent<LiquidSpawner>();
  ASSERT_EQ(poison->poured(), poison->particleCount);
  int sounds = static_cast<int>(Records("sound").size());
  // The pin's head would sweep through the pool as it slides; take the pin away instead.
  onBoard("TankPin")->SetActive(false);
  auto swallowed = [&] {
    int n = 0;
    for (auto& p : poison->particles()) n += p && !p->activeSelf();
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return swallowed() == poison->particleCount; }, 6)) << swallowed() << " swallowed";
  EXPECT_EQ(Failures(), 0);
  for (size_t i = static_cast<size_t>(sounds); i < Records("sound").size(); ++i)
    if (Records("sound")[i]["cue"] != "ballContact") {  // the balls' own knocks
      EXPECT_EQ(Records("sound")[i]["cue"], "pinMove") << "only the pin's cue";
    }
}

TEST_F(Hazards, BricksClickOnlyOnceThePreviousClickHasEnded) {
  StartWithBoard("hazards");
  GameObject* b = ball(0);
  auto* click = b->GetComponent<AudioSource>();
  // A long click makes "still playing" last for many contacts.
  click->clip = AudioClipRef{AudioClipLibrary::Find("levelFailedPanel")};
  ASSERT_TRUE(click->clip);
  auto bounce = [&] {
    Drop(0, {-5.0f, -6.9f}, {0, -4});
    Frames(20);
  };
  bounce();
  EXPECT_EQ(Sounds("Ball"), 1);
  ASSERT_TRUE(click->isPlaying());
  bounce();
  EXPECT_EQ(Sounds("Ball"), 1) << "a contact while the click plays is silent";
  RunUntil([&] { return !click->isPlaying(); });
  bounce();
  EXPECT_EQ(Sounds("Ball"), 2);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(Failures(), 0);
}

}  // namespace
