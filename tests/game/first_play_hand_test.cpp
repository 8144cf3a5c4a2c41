// The first-play hand over level 1's first pin: shown until that pin is tapped, then never again.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/prefs/player_prefs.hpp"
#include "game/first_play_hand.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class FirstPlayHandTest : public GameTest {
 protected:
  bool HandShown() { return Find("FirstPlayHand")->activeSelf(); }
  // Runs until the board is in play (the camera has arrived and the top bar is up).
  void UntilInPlay() {
    for (int i = 0; i < 600 && !GameManager::Instance->gameplayPanel->activeInHierarchy(); ++i) Frames(1);
    Seconds(0.2);
  }
  // The hand's distance from the pin's head, in world units.
  float FromPin(const std::string& pin) {
    Vec3 h = Find("FirstPlayHand")->transform.position(), p = Find("board:" + pin + "/Head")->transform.position();
    return std::hypot(h.x - p.x, h.y - p.y);
  }
};

TEST_F(FirstPlayHandTest, PointsAtTheFirstPinUntilItIsTappedAndAWrongTapKeepsIt) {
  GameManager::restartGame = false;
  Start();
  Frames(2);
  EXPECT_FALSE(HandShown()) << "not on the menu";
  Press("Canvas/MenuPanel/PlayButton");
  UntilInPlay();
  ASSERT_TRUE(HandShown());
  EXPECT_LT(FromPin("Pin1"), 2.0f);
  EXPECT_LT(FromPin("Pin1"), FromPin("Pin2"));
  // It pulses: its scale changes over a beat.
  float s0 = Find("FirstPlayHand")->transform.localScale.x;
  Seconds(0.3);
  EXPECT_NE(Find("FirstPlayHand")->transform.localScale.x, s0);
  // With it, a tap rings out from the pin's head, growing as it fades.
  GameObject* ripple = Find("FirstPlayRipple");
  ASSERT_TRUE(ripple->activeSelf());
  Vec3 r = ripple->transform.position(), head = Find("board:Pin1/Head")->transform.position();
  EXPECT_NEAR(r.x, head.x, 1e-4f);
  EXPECT_NEAR(r.y, head.y, 1e-4f);
  float size0 = ripple->transform.localScale.x;
  Frames(3);
  float grown = ripple->transform.localScale.x;
  EXPECT_NE(grown, size0) << "it moves with the pulse";

  TapObject("board:Pin2/Bar");  // the wrong pin
  Seconds(0.5);
  EXPECT_TRUE(HandShown()) << "a wrong tap keeps it";
  EXPECT_EQ(PlayerPrefs::GetInt(keys::TutorialDone), 0);
  GameManager::Instance->RestartLevel();
  UntilInPlay();
  EXPECT_TRUE(HandShown()) << "still not done after a restart";

  TapObject("board:Pin1/Bar");
  Frames(2);
  EXPECT_FALSE(HandShown());
  EXPECT_FALSE(ripple->activeSelf()) << "gone with the hand";
  EXPECT_EQ(PlayerPrefs::GetInt(keys::TutorialDone), 1);
  GameManager::Instance->RestartLevel();
  UntilInPlay();
  EXPECT_FALSE(HandShown()) << "back after a restart";
}

TEST_F(FirstPlayHandTest, ANewLaunchOnTheSameDataNeverShowsItAgain) {
  namespace fs = std::filesystem;
  fs::path data = tempDir() / "same_data";
  auto run = [&](const std::string& name, std::vector<std::string> lines) {
    fs::path script = WriteScript(lines, name + ".jsonl"), trace = tempDir() / (name + ".trace.jsonl");
    ProgramResult p = RunProgram({"--headless", "--seed", "1", "--data-dir", data.string(), "--content",
                                  SourceDir() + "/content", "--script", script.string(), "--trace", trace.string()});
    EXPECT_EQ(p.exitCode, 0) << p.err;
    std::vector<bool> shown;  // the hand's active flag at every dump, in order
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      json r = json::parse(line);
      if (r["type"] == "state") shown.push_back(r["objects"]["FirstPlayHand"]["active"].get<bool>());
    }
    return shown;
  };
  const std::string play = R"({"do":"press","at":0.5,"target":"Canvas/MenuPanel/PlayButton"})";
  const std::string started = R"({"do":"wait_until","timeout":40.0,"until":"started"})";
  const std::string settled = R"({"do":"wait_until","timeout":40.0,"until":"settled"})";
  const std::string dump = R"({"do":"dump","objects":["FirstPlayHand"]})";
  EXPECT_EQ(run("first", {play, started, settled, dump, R"({"do":"tap","target":"board:Pin1"})", dump,
                          R"({"do":"wait_for","name":"completed","timeout":40,"type":"level"})",
                          R"({"do":"quit"})"}),
            (std::vector<bool>{true, false}));
  EXPECT_EQ(run("second", {play, started, settled, dump, R"({"do":"quit"})"}), std::vector<bool>{false});
}

}  // namespace
}  // namespace pf::test
