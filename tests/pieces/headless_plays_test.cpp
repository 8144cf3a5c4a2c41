// The real program plays the piece fixture boards from a script; the traces tell the story.
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

// Plays whole games from scripts of JSON commands and judges them by the records they leave, not
// by live objects. Play chooses the board before it launches the run, Named picks records out of
// the trace, and LastState takes the newest dump. A script must therefore dump at least once
// before LastState is used.
class HeadlessPlays : public PiecesGame {
 protected:
  HeadlessResult Play(const std::string& board, const std::vector<std::string>& script) {
    UseBoard(board);
    HeadlessResult r = RunHeadless(script);
    // A bad exit is reported but the result is still returned: gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
  }
  static std::vector<json> Named(const HeadlessResult& r, const std::string& type, const std::string& name) {
    std::vector<json> out;
    // The label may sit under any of three keys; a missing key reads as "" and so cannot match a
    // real name.
    for (auto& x : r.Records(type))
      if (x.value("name", "") == name || x.value("event", "") == name || x.value("path", "") == name) out.push_back(x);
    return out;
  }
  static json LastState(const HeadlessResult& r) { return r.Records("state").back(); }
};

// Cutting the menu's rope lets the balls go without pressing the play button. The poison test cuts
// it later, once its tank is open.
const std::string kRelease = R"({"do":"call","at":0.5,"target":"Menu/MenuRope","op":"BreakLink"})";

TEST_F(HeadlessPlays, BombBoardBlastsTheBallsOnItAndShattersTheIce) {
  auto r = Play("bomb", {kRelease,
                         R"({"do":"wait_for","type":"camera","name":"arrive","timeout":12})",
                         R"({"do":"tap","at":7,"target":"board:Pin1/Bar"})",
                         R"({"do":"wait_for","type":"level","name":"failed","timeout":10})",
                         R"({"do":"dump","at":14,"objects":["board:Bomb","board:IceBar/Tile0"]})"});
  auto fails = Named(r, "level", "failed");
  // Must stop the test when it fails, since fails[19] is read below.
  ASSERT_GE(fails.size(), 20u);
  // Two blasts would give 40 records and still pass; 30 would mean a blast that skipped slots.
  EXPECT_EQ(fails.size() % 20, 0u) << "each blast fails the level once per slot of its area";
  EXPECT_EQ(fails.front()["frame"], fails[19]["frame"]) << "a blast's failures come at once";
  auto panel = Named(r, "active", "Canvas/LevelFailedPanel");
  ASSERT_EQ(panel.size(), 1u) << "one failure sequence";
  // Measured from the first failure, so later blasts must not put the panel off.
  EXPECT_NEAR(panel[0]["gt"].get<double>() - fails.front()["gt"].get<double>(), 1.0, 0.02);
  json s = LastState(r);
  EXPECT_TRUE(s["objects"]["board:Bomb"].is_null()) << "the bomb is gone";
  EXPECT_FALSE(s["objects"]["board:IceBar/Tile0"]["active"].get<bool>()) << "the ice bar is shattered";
  int burst = 0;
  // Burst balls stay in the dump's list as inactive entries, so they can be counted there.
  for (auto& b : s["balls"]) burst += !b["active"].get<bool>();
  EXPECT_GT(burst, 0);
}

TEST_F(HeadlessPlays, PortalBoardCarriesTheBallsToTheCup) {
  auto r = Play("portal", {kRelease, R"({"do":"dump","at":14,"components":["LevelCounterChecker","PortalScript"]})"});
  json s = LastState(r);
  EXPECT_GE(s["components"]["LevelCounterChecker"]["counter"].get<int>(), 15) << "the cup stands under the exit only";
  EXPECT_FALSE(s["components"]["PortalScript"]["portalCollapse"].get<bool>());
  EXPECT_EQ(s["components"]["PortalScript"]["targetPortal"]["path"], "PortalBoard/PortalExit");
  EXPECT_TRUE(Named(r, "level", "failed").empty());
}

TEST_F(HeadlessPlays, PoisonBoardPoursItsPoisonIntoTheDrumAndTheLevelCompletes) {
  // The pin is tapped at 0.5 and the rope cut at 3, giving the poison a head start on the balls.
  auto r = Play("poison", {R"({"do":"tap","at":0.5,"target":"board:TankPin/Bar"})",
                           R"({"do":"call","at":3,"target":"Menu/MenuRope","op":"BreakLink"})",
                           R"({"do":"wait_for","type":"level","name":"completed","timeout":25})",
                           R"({"do":"dump"})"});
  EXPECT_EQ(Named(r, "level", "completed").size(), 1u);
  EXPECT_TRUE(Named(r, "level", "failed").empty()) << "swallowed poison fails nothing";
}

TEST_F(HeadlessPlays, RopeBoardDropsItsWeightWhenALinkIsHeld) {
  auto r = Play("rope", {kRelease,
                         R"({"do":"wait_for","type":"camera","name":"arrive","timeout":12})",
                         R"({"do":"dump","at":7,"objects":["board:Rope/Weight"]})",
                         R"({"do":"hold","target":"board:Rope/Link","frames":3})",
                         R"({"do":"dump","at":8,"objects":["board:Rope/Weight"]})"});
  auto states = r.Records("state");
  // One dump before the hold and one after; both are indexed below.
  ASSERT_EQ(states.size(), 2u);
  double before = states[0]["objects"]["board:Rope/Weight"]["y"], after = states[1]["objects"]["board:Rope/Weight"]["y"];
  // Height falls as y shrinks: a weight starting at 5 must end below 3, more than a slight sag
  // would give.
  EXPECT_LT(after, before - 2.0) << "the cut rope lets its weight fall";
}

}  // namespace
