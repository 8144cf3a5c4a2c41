// The measuring tool: the orders it tries, a try from a copy of the built game played as a
// fresh start would, the paced solutions, and the level rules read off a report.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "app/solve.hpp"
#include "app/solve_orders.hpp"
#include "app/solve_report.hpp"
#include "app/solve_run.hpp"
#include "app/solve_watch.hpp"
#include "app/state_dump.hpp"
#include "engine/core/log.hpp"
#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "pieces/pin_touch_look.hpp"
#include "pieces/pointer_piece.hpp"

namespace pf::test {
namespace {

using json = nlohmann::json;

std::string shippedContent() { return PINFLOW_SOURCE_DIR "/content"; }
GameObject* BoardInPlayOf(app::BoardRun& run) { return app::BoardInPlay(run.scene()); }

TEST(SolveOrders, EveryOrderUpToTheLimitThenAFixedSampleWithTheRuleOrders) {
  app::OrderSet three = app::OrdersOf(3, 1, 6, 10, {});
  EXPECT_TRUE(three.complete);
  EXPECT_EQ(three.orders.size(), 6u);
  EXPECT_EQ(std::set<std::vector<int>>(three.orders.begin(), three.orders.end()).size(), 6u);

  const std::vector<std::vector<int>> rules = {{6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6}};
  app::OrderSet seven = app::OrdersOf(7, 42, 6, 50, rules);
  EXPECT_FALSE(seven.complete);
  EXPECT_EQ(seven.extra, 2);
  ASSERT_EQ(seven.orders.size(), 52u);
  EXPECT_EQ(seven.orders[0], rules[0]);
  EXPECT_EQ(seven.orders[1], rules[1]);
  EXPECT_EQ(std::set<std::vector<int>>(seven.orders.begin(), seven.orders.end()).size(), 52u);
  for (auto& o : seven.orders) EXPECT_TRUE(std::is_permutation(o.begin(), o.end(), rules[1].begin()));
  // The same sample on every run, another on another board.
  EXPECT_EQ(app::OrdersOf(7, 42, 6, 50, rules).orders, seven.orders);
  EXPECT_NE(app::OrdersOf(7, 43, 6, 50, rules).orders, seven.orders);
}

// The watch gathers a board's pieces once: when the board in play is rebuilt (a restart), it
// reads the new board's, not the old one's (whose start counter was full).
TEST(BoardWatchTest, FollowsTheBoardInPlayAcrossARestart) {
  Log::SetQuiet(true);
  app::BoardRun run(shippedContent(), 1, 1);
  run.Script({R"({"do":"wait_until","until":"started","timeout":40})"});
  ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
  app::BoardWatch started(app::BoardCondition::Started);
  const GameObject* first = app::BoardInPlay(run.scene());
  ASSERT_TRUE(first);
  EXPECT_TRUE(started.Check(run.scene()));
  run.Script({R"({"do":"call","target":"GameManager","op":"RestartLevel"})"});
  ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
  ASSERT_NE(app::BoardInPlay(run.scene()), first);
  EXPECT_FALSE(started.Check(run.scene()));
  run.Script({R"({"do":"wait_until","until":"started","timeout":40})"});
  ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
  EXPECT_TRUE(started.Check(run.scene()));
  Log::SetQuiet(false);
}

// `solve --frame-dt`: every run of the process plays its frames at the step it is given (a
// device at 50 frames a second), the physics still at its own fixed step.
TEST(BoardRunTest, PlaysAtTheFrameStepItIsGiven) {
  Log::SetQuiet(true);
  app::BoardRun::SetFrameDt(0.02);
  {
    app::BoardRun run(shippedContent(), 1, 1);
    run.Script({R"({"do":"wait_until","until":"started","timeout":40})"});
    ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.02f);
    const double frames = run.gameTime() / 0.02;
    EXPECT_NEAR(frames, std::round(frames), 1e-6) << "run time is a whole number of 1/50 s frames";
  }
  app::BoardRun::SetFrameDt(app::BoardRun::kFrameDt);
  Log::SetQuiet(false);
}

// Level 1's side pin is a trap whatever the device's frame rate: pulled first, it lets the
// balls onto the spikes (a pile once rested there by its own friction at 50 frames a second).
TEST(BoardRunTest, LevelOnesTrapSpringsAtOtherFrameRates) {
  Log::SetQuiet(true);
  const std::string dir = shippedContent();
  const auto trap = app::ReadScriptLines(app::SolutionPath(dir, 1, false));
  for (double dt : {1.0 / 30, 1.0 / 50, 1.0 / 120}) {
    app::BoardRun::SetFrameDt(dt);
    for (uint64_t seed : {1u, 2u})
      EXPECT_EQ(app::PlayFromRestart(dir, 1, trap, app::BoardRun::kGraceSeconds, seed).outcome, app::PlayOutcome::Failed)
          << "frames of " << dt << " s, seed " << seed;
  }
  app::BoardRun::SetFrameDt(app::BoardRun::kFrameDt);
  Log::SetQuiet(false);
}

// A held chute turns as fast, and a pulled pin meets the physics where it does, at every frame
// rate: at 120 frames a second the chute once turned twice as fast (board 84's solution lost,
// board 32 flung a ball onto a pulled pin's bar by the left wall and stuck), at 30 half as
// fast (board 84 lost at the 1.5 s pace).
TEST(BoardRunTest, TurnedChutesAndPulledPinsPlayAsAtSixtyFramesASecond) {
  Log::SetQuiet(true);
  const std::string dir = shippedContent();
  const auto solution84 = app::ReadScriptLines(app::SolutionPath(dir, 84, true));
  app::BoardRun::SetFrameDt(1.0 / 120);
  EXPECT_EQ(app::PlayFromRestart(dir, 84, solution84, app::BoardRun::kGraceSeconds, 1).outcome, app::PlayOutcome::Won);
  // TurnChute, TopPin, BridgePin, TopPinSide.
  EXPECT_NE(app::PlayOrderFresh(dir, 32, 1, app::BoardActions(dir, 32), {3, 2, 0, 1}).end.outcome, "stuck");
  app::BoardRun::SetFrameDt(1.0 / 30);
  EXPECT_EQ(app::PlayFromRestart(dir, 84, app::PacedSolution(solution84, 1.5), app::BoardRun::kGraceSeconds, 2).outcome,
            app::PlayOutcome::Won);
  app::BoardRun::SetFrameDt(app::BoardRun::kFrameDt);
  Log::SetQuiet(false);
}

// Every order of a shipped board, tried from copies of one built game, ends as it does in a
// game built for it, with the same trace line for line.
TEST(SolveOrders, ATryFromACopyOfTheBuiltGameIsAFreshStart) {
  Log::SetQuiet(true);
  const std::string dir = shippedContent();
  // One game at a time in a process: the fresh ones first, each built and gone.
  const std::vector<app::SolveAction> actions = app::BoardActions(dir, 2);
  ASSERT_FALSE(actions.empty());
  const app::OrderSet set = app::OrdersOf(static_cast<int>(actions.size()), 2, 3, 3, {});
  for (uint64_t seed : {1u, 7u}) {
    std::vector<app::FreshRun> fresh;
    for (auto& order : set.orders) fresh.push_back(app::PlayOrderFresh(dir, 2, seed, actions, order));
    app::BoardRun run(dir, 2, seed, true);
    ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
    run.Script(app::SequenceScript({}, false));
    ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
    for (size_t i = 0; i < set.orders.size(); ++i) {
      app::ExploreOptions opt;
      opt.traceOf = set.orders[i];
      app::Exploration ex = app::ExploreOrders(run, actions, set.orders, opt);
      EXPECT_EQ(ex.ends[i].outcome, fresh[i].end.outcome) << "seed " << seed;
      EXPECT_EQ(ex.ends[i].used, fresh[i].end.used);
      ASSERT_EQ(ex.trace.size(), fresh[i].trace.size()) << "seed " << seed;
      for (size_t l = 0; l < ex.trace.size(); ++l) ASSERT_EQ(ex.trace[l], fresh[i].trace[l]) << "line " << l;
    }
  }
  Log::SetQuiet(false);
}

// Every failing order of a shipped board names a piece it came through, of a kind the board
// has: the `hazard` records of the trace, read by the run.
TEST(SolveOrders, AFailureNamesThePieceItCameThrough) {
  Log::SetQuiet(true);
  const std::string dir = shippedContent();
  const std::vector<app::SolveAction> actions = app::BoardActions(dir, 1);
  const app::OrderSet set = app::OrdersOf(static_cast<int>(actions.size()), 1, 3, 3, {});
  std::vector<std::string> kinds;
  {
    app::BoardRun run(dir, 1, 1);  // one game at a time in a process
    ASSERT_EQ(run.Run(0), app::PlayOutcome::Open);
    kinds = app::PiecesOn(*BoardInPlayOf(run));
  }
  int failed = 0;
  for (auto& order : set.orders) {
    app::FreshRun f = app::PlayOrderFresh(dir, 1, 1, actions, order);
    if (f.end.outcome != "failed") {
      EXPECT_TRUE(f.end.causes.empty());
      continue;
    }
    ++failed;
    ASSERT_FALSE(f.end.causes.empty());
    for (auto& [kind, object] : f.end.causes) {
      EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
      EXPECT_FALSE(object.empty());
    }
  }
  EXPECT_GT(failed, 0);
  Log::SetQuiet(false);
}

// A board of two pins (a bar and a head each) over a lava pit, a chamber wall beside them.
class BoardGeometryTest : public ::testing::Test {
 protected:
  Engine engine;
  Scene& scene = engine.scene();
  GameObject* board = scene.CreateObject("Board");

  GameObject* put(const std::string& name, Vec2 p, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent ? parent : board);
    o->transform.localPosition = {p.x, p.y, 0};
    return o;
  }
  void box(const std::string& name, Vec2 p, Vec2 size, GameObject* parent = nullptr, const char* tag = nullptr,
           bool trigger = false) {
    GameObject* o = put(name, p, parent);
    if (tag) o->setTag(Tag(tag));
    auto* c = o->AddComponent<BoxCollider2D>();
    c->setSize(size);
    c->setIsTrigger(trigger);
  }
  // A pin at `at` whose head sits `head` from it; with a finger radius, taps that near the
  // head take it too.
  void pin(const std::string& name, Vec2 at, Vec2 head, float fingerRadius = 0) {
    GameObject* p = put(name, at, nullptr);
    box("Bar", {0, 0}, {4, 0.4f}, p, "Pin");
    GameObject* h = put("Head", head, p);
    h->setTag(Tag("Pin"));
    h->AddComponent<CircleCollider2D>()->setRadius(0.5f);
    if (fingerRadius > 0) {
      auto* look = p->AddComponent<PinTouchLook>();
      look->head = h->AddComponent<SpriteRenderer>();
      look->tapRadius = fingerRadius;
    }
  }
  void frame() {
    GameObject* pipe = put("StartPipe", {0, 0}, nullptr);
    box("Wall", {0, 14}, {1, 3}, pipe);  // its mouth at 12.5
    box("CupCounter", {0, -8.7f}, {2, 1}, nullptr, nullptr, true);  // the cup's top at -8.2
    box("Chamber", {-9, 2}, {0.5f, 20});  // a wall: no machinery
    box("Pit", {0, -4}, {4, 1}, nullptr, "Lava");
  }
  static std::vector<app::SolveAction> pins() {
    return {{"tap", "board:PinA", 1, 1, "PinA"}, {"tap", "board:PinB", 1, 1, "PinB"}};
  }
};

TEST_F(BoardGeometryTest, TapCentresAreThePinHeadsAndGapsAreBetweenTheirColliders) {
  frame();
  pin("PinA", {-3, 6}, {-2.5f, 0});  // bar -5..-1, head at -5.5
  pin("PinB", {3, 6}, {2.5f, 0});    // bar 1..5, head at 5.5
  app::BoardGeometry g = app::MeasureGeometry(*board, pins());
  ASSERT_EQ(g.centres.size(), 2u);
  EXPECT_DOUBLE_EQ(g.centres[0].first, -275);
  EXPECT_DOUBLE_EQ(g.centres[1].second, 300);
  EXPECT_NEAR(g.minCentrePx, 550, 0.01);
  EXPECT_FALSE(g.overlap);
  EXPECT_NEAR(g.minGapPx, 100, 4);  // bar end to bar end, 2 units
  EXPECT_EQ(g.closest, "PinA / PinB");
  // Pins and the pit span -4.5..6.5 of the 20.7 between the pipe's mouth and the cup.
  EXPECT_NEAR(g.machineryShare, 11 / 20.7, 0.01);
  ASSERT_EQ(g.hazards.size(), 1u);
}

TEST_F(BoardGeometryTest, HeadsOverACornerOverlap) {
  frame();
  pin("PinA", {-3, 6}, {2.5f, 0});            // head at -0.5, 6
  pin("PinB", {0.2f, 8.5f}, {0, -2.5f});     // a standing pin, head at 0.2, 6
  app::BoardGeometry g = app::MeasureGeometry(*board, pins());
  EXPECT_TRUE(g.overlap);
  EXPECT_EQ(g.minGapPx, 0);
  EXPECT_NEAR(g.minCentrePx, 35, 0.01);
  EXPECT_EQ(g.closest, "PinA / PinB");
}

// A kind only this test knows: a spinner, whose taps count on its colliders (the default) and
// aim one unit above it.
class SpinKind : public PointerPiece {
 public:
  int order() const override { return 1000; }
  std::string_view kind() const override { return "spin"; }
  void OnFrame(bool) const override {}
  void ListActions(const GameObject&, std::vector<PieceAction>&) const override {}
  TapArea TapAreaOf(const GameObject& aim) const override {
    TapArea area = PointerPiece::TapAreaOf(aim);
    const Vec3 p = aim.transform.position();
    area.aimPoint = Vec2{p.x, p.y + 1};
    return area;
  }
};
PF_REGISTER_POINTER_PIECE(SpinKind);

TEST_F(BoardGeometryTest, EachKindSaysWhereItsTapsCountAndAnUnknownKindIsNamed) {
  frame();
  pin("PinA", {-3, 6}, {-2.5f, 0});           // bar -5..-1, head at -5.5
  box("Blade", {0, 0}, {2, 2}, put("Spinner", {4, 6}, nullptr));  // 3..5
  std::vector<app::SolveAction> actions = {{"tap", "board:PinA", 1, 1, "PinA"},
                                           {"spin", "board:Spinner", 1, 1, "Spinner"}};
  app::BoardGeometry g = app::MeasureGeometry(*board, actions);
  ASSERT_EQ(g.centres.size(), 2u);
  EXPECT_DOUBLE_EQ(g.centres[1].first, 200);
  EXPECT_DOUBLE_EQ(g.centres[1].second, 350);
  EXPECT_NEAR(g.minGapPx, 200, 4);  // the pin's bar end to the spinner's blade, 4 units
  actions[1].kind = "twist";
  try {
    app::MeasureGeometry(*board, actions);
    ADD_FAILURE() << "an action no kind does was measured";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"twist\" (Spinner)"), std::string::npos) << e.what();
  }
}

TEST_F(BoardGeometryTest, FingerAreasRoundTheHeadsCount) {
  frame();
  // Heads 2.2 apart, their colliders 1.2 apart: the finger areas of 1.2 overlap, of 1.0 not.
  pin("PinA", {-3, 6}, {1.9f, 0}, 1.2f);     // head at -1.1, 6
  pin("PinB", {3.1f, 6}, {-2, 0}, 1.2f);    // head at 1.1, 6
  app::BoardGeometry g = app::MeasureGeometry(*board, pins());
  EXPECT_TRUE(g.overlap);
  EXPECT_NEAR(g.minCentrePx, 110, 0.01);
  board->Find("PinA")->GetComponent<PinTouchLook>()->tapRadius = 1.0f;
  board->Find("PinB")->GetComponent<PinTouchLook>()->tapRadius = 1.0f;
  g = app::MeasureGeometry(*board, pins());
  EXPECT_FALSE(g.overlap);
  EXPECT_NEAR(g.minGapPx, 10, 4);
}

TEST_F(BoardGeometryTest, RulesOfThumbOrderTheControlsByPlaceAndKeepTheHazardsNeighbourForLast) {
  frame();
  pin("PinA", {-3, 2}, {-2.5f, 0});  // low, left, over the pit
  pin("PinB", {3, 9}, {2.5f, 0});    // high, right
  auto rules = app::RulesOfThumb(app::MeasureGeometry(*board, pins()));
  std::map<std::string, std::vector<int>> by(rules.begin(), rules.end());
  EXPECT_EQ(by["lowest first"], (std::vector<int>{0, 1}));
  EXPECT_EQ(by["highest first"], (std::vector<int>{1, 0}));
  EXPECT_EQ(by["left first"], (std::vector<int>{0, 1}));
  EXPECT_EQ(by["right first"], (std::vector<int>{1, 0}));
  EXPECT_EQ(by["hazard's neighbour last"], (std::vector<int>{1, 0}));
}

TEST_F(BoardGeometryTest, TheLayoutIsTheCellsOfTheWallsAndPinsTheFrameAside) {
  frame();
  box("FrameRight", {10.5f, 2}, {0.4f, 20});  // the frame: not part of the layout
  pin("PinA", {-3, 6}, {-2.5f, 0});
  const app::LayoutCells cells = app::LayoutOf(*board);
  const std::set<std::pair<int, int>> got(cells.begin(), cells.end());
  auto cell = [](double x, double y) {
    return std::pair<int, int>(static_cast<int>(std::floor((x + 10.8) / app::kLayoutCell)),
                               static_cast<int>(std::floor((y + 8.2) / app::kLayoutCell)));
  };
  EXPECT_TRUE(got.count(cell(-9, 0)));   // the chamber wall
  EXPECT_TRUE(got.count(cell(-3, 6)));   // the pin's bar
  EXPECT_TRUE(got.count(cell(0, -4)));   // the pit
  EXPECT_FALSE(got.count(cell(0, -8.5)));  // the cup's counter is a trigger, and below the rim
  for (auto& [x, y] : cells) EXPECT_LT(x, cell(10.3, 0).first) << "the frame counted";
}

TEST(SolveReport, LayoutsAreAlikeWithinACellAndMirroredAndFamiliesGoByTheirFirstBoard) {
  auto bar = [](int x0, int x1, int y) {
    app::LayoutCells c;
    for (int x = x0; x <= x1; ++x) c.push_back({x, y});
    return c;
  };
  auto column = [](int x, int y0, int y1) {
    app::LayoutCells c;
    for (int y = y0; y <= y1; ++y) c.push_back({x, y});
    return c;
  };
  const app::LayoutCells shelf = bar(0, 5, 5);
  EXPECT_DOUBLE_EQ(app::LayoutLikeness(shelf, shelf), 1);
  EXPECT_DOUBLE_EQ(app::LayoutLikeness(shelf, bar(0, 5, 6)), 1);    // a cell higher
  EXPECT_DOUBLE_EQ(app::LayoutLikeness(shelf, bar(12, 17, 5)), 1);  // mirrored: 18 columns
  EXPECT_LT(app::LayoutLikeness(shelf, bar(0, 5, 8)), 0.1);         // three cells higher
  EXPECT_LT(app::LayoutLikeness(shelf, column(9, 0, 10)), 0.2);
  EXPECT_DOUBLE_EQ(app::LayoutLikeness({}, shelf), 0);
  const std::vector<app::LayoutCells> boards = {shelf, column(9, 0, 10), bar(0, 5, 6), bar(12, 17, 5), column(5, 0, 10)};
  EXPECT_EQ(app::LayoutFamilies(boards), (std::vector<size_t>{0, 1, 0, 0, 4}));
}

// One board's seeds summed up into the roles of its pieces: A then B wins, C (a rope) loses
// whenever it is used, the ice changes an order when taken away, the portal does not, and
// the balls of the solution pass one second pipe head but not the other.
TEST(SolveReport, EachPieceHasARoleWhenTheOrdersShowOne) {
  json seed = {{"level", 12},
               {"seed", 1},
               {"error", ""},
               {"controls", json::array({{{"kind", "tap"}, {"label", "A"}},
                                         {{"kind", "tap"}, {"label", "B"}},
                                         {{"kind", "cut"}, {"label", "C"}}})},
               {"orders", json::array({{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}})},
               {"ends", json::array({{"won", 2, json::array()},
                                     {"failed", 2, json::array({{"lava", "Pit"}})},
                                     {"failed", 1, json::array({{"spikes", "Spikes"}})},
                                     {"failed", 1, json::array({{"spikes", "Spikes"}})},
                                     {"failed", 1, json::array({{"lava", "Pit"}})},
                                     {"failed", 1, json::array({{"lava", "Pit"}})}})},
               {"complete", true},
               {"rules", json::object()},
               {"geometry", json::object()},
               {"pieces", {"pin", "rope", "lava", "spikes", "ice", "portal", "heart", "second pipe heads"}},
               {"without", json::array({{{"kind", "ice"}, {"object", "Ice"}, {"changed", true}},
                                        {{"kind", "portal"}, {"object", "Portal"}, {"changed", false}}})},
               {"secondHeads", {0.4, 3.0}},
               {"solution", json::object()}};
  json b = app::SummariseBoard({seed});
  EXPECT_EQ(b["controlRoles"], json({{"A", "needed"}, {"B", "needed"}, {"C", "trap"}}));
  EXPECT_EQ(b["roles"], json({{"pin", {"A", "B"}}, {"rope", {"C"}}, {"lava", {"Pit"}}, {"spikes", {"Spikes"}},
                              {"ice", {"Ice"}}}));
  EXPECT_EQ(b["withoutRole"], json({"portal", "heart", "second pipe heads"}));

  // Where C is used in wins and no failure comes on it, it is optional; both heads passed on a
  // second seed count.
  json optional = seed;
  for (size_t i : {1u, 4u, 5u}) optional["ends"][i] = {"won", 3, json::array()};
  json other = optional;
  other["seed"] = 2;
  other["secondHeads"] = {0.5, 1.0};
  b = app::SummariseBoard({optional, other});
  EXPECT_EQ(b["controlRoles"]["C"], "optional");
  EXPECT_EQ(b["controlRoles"]["A"], "needed");
  EXPECT_FALSE(b["roles"].contains("rope"));
  EXPECT_EQ(b["roles"]["second pipe heads"], json({"heads"}));
}

// A sample's share of winning orders is of its random orders: the rules of thumb at its front,
// picked because they often win, would raise it. They still count for the shortest win.
TEST(SolveReport, ASampleSharesOnlyItsRandomOrders) {
  json seed = {{"level", 70}, {"seed", 1}, {"error", ""},
               {"controls", json::array({{{"kind", "tap"}, {"label", "A"}}, {{"kind", "tap"}, {"label", "B"}}})},
               {"orders", json::array({{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}})},
               {"ends", json::array({{"won", 1, json::array()}, {"won", 2, json::array()}, {"failed", 1, json::array()},
                                     {"won", 2, json::array()}, {"failed", 2, json::array()}})},
               {"complete", false}, {"ruleOrders", 2}, {"rules", json::object()}, {"geometry", json::object()},
               {"solution", json::object()}};
  json b = app::SummariseBoard({seed});
  EXPECT_DOUBLE_EQ(b["winShare"].get<double>(), 1.0 / 3);
  EXPECT_EQ(b["shortestWin"], 1);
  // Every order counts where all were tried, and in a report written before the field.
  seed["complete"] = true;
  seed["ruleOrders"] = 0;
  EXPECT_DOUBLE_EQ(app::SummariseBoard({seed})["winShare"].get<double>(), 3.0 / 5);
  seed.erase("ruleOrders");
  EXPECT_DOUBLE_EQ(app::SummariseBoard({seed})["winShare"].get<double>(), 3.0 / 5);
}

// The stored solution's order joins a sample: its controls as it plays them, the rest after.
TEST(SolveReport, TheSolutionOrderFollowsTheStoredActions) {
  const std::vector<app::SolveAction> actions = {
      {"tap", "board:A", 1, 1, "A"}, {"turn", "board:B/Handle", 45, 1, "B"}, {"tap", "board:C", 1, 1, "C"}};
  const std::string settle = R"({"do":"wait_until","until":"settled","timeout":40})";
  struct Case {
    std::vector<std::string> lines;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {{settle, R"({"do":"tap","target":"board:C"})", settle, R"({"do":"hold","frames":45,"target":"board:B/Handle"})"},
       {2, 1, 0}},
      {{R"({"do":"tap","target":"board:A"})"}, {0, 1, 2}},
      {{R"({"do":"tap","target":"board:Gone"})"}, {}},                                         // not a control
      {{R"({"do":"tap","target":"board:A"})", R"({"do":"tap","target":"board:A"})"}, {}},     // used twice
      {{settle}, {}},                                                                          // no action
  };
  for (auto& c : cases) EXPECT_EQ(app::SolutionOrder(c.lines, actions), c.order) << c.lines.back();
}

TEST(SolveReport, APacedSolutionWaitsAFixedTimeBetweenActionsInPlaceOfRest) {
  const std::vector<std::string> stored = {
      R"({"do":"wait_until","until":"started","timeout":40})", R"({"do":"wait_until","until":"settled","timeout":40})",
      R"({"do":"tap","target":"board:A"})",                     R"({"do":"wait_until","until":"settled","timeout":40})",
      R"({"do":"hold","frames":45,"target":"board:B"})",
      R"({"do":"wait_for","type":"analytics","name":"level_complete_1.1.1","timeout":40})"};
  EXPECT_EQ(app::PacedSolution(stored, 0), stored);
  auto paced = app::PacedSolution(stored, 1.5);
  ASSERT_EQ(paced.size(), stored.size());
  for (size_t i : {0u, 1u, 2u, 4u, 5u}) EXPECT_EQ(paced[i], stored[i]);
  EXPECT_EQ(json::parse(paced[3]), json::parse(R"({"do":"hold","world":[100,100],"frames":90})"));
}

json everyRole() {
  json roles = json::object();
  for (auto& k : app::kPieceKinds) roles[k] = json::array({"X"});
  return roles;
}

// A report of boards that meet every rule; each case breaks one.
json goodBoard(int level) {
  return {{"level", level},
          {"errors", json::array()},
          {"idleEnds", json::array()},
          {"orders", 24},
          {"controls", 4},
          {"controlList", json::array({{{"label", "A"}}, {{"label", "B"}}, {{"label", "C"}}, {{"label", "D"}}})},
          {"winShare", 0.125},
          {"shortestWin", 3},
          {"stuckRuns", 0},
          {"stalls", json::array()},
          {"geometry", {{"overlap", false}, {"closest", "A / B"}, {"minCentrePx", 150}, {"minGapPx", 60}, {"machinery", 0.7}}},
          {"rulesWon", json::array()},
          {"pieces", app::kPieceKinds},
          {"roles", everyRole()},
          {"family", level},
          {"solution",
           {{"settled", {{"won", 2}, {"of", 2}}}, {"1.5s", {{"won", 2}, {"of", 2}}}, {"3s", {{"won", 2}, {"of", 2}}}}}};
}

TEST(SolveReport, TheRulesCheckNamesEachBrokenRule) {
  json good = json::array();
  for (int n = 1; n <= 70; ++n) good.push_back(goodBoard(n));
  EXPECT_EQ(app::CheckLevelRules({{"boards", good}, {"allBoards", true}}), std::vector<std::string>{});

  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* expect;
    bool design = false;  // a design rule: reported, but not one CI holds the boards to
  };
  auto board = [](json& r, int n) -> json& { return r["boards"][static_cast<size_t>(n - 1)]; };
  const std::vector<Case> cases = {
      {"a stuck run",
       [&](json& r) {
         board(r, 5)["stuckRuns"] = 1;
         board(r, 5)["stalls"] = json::array({{{"seed", 2}, {"order", {1, 0}}, {"outcome", "stuck"}, {"used", 2}}});
       },
       "board 5: 1 runs neither win nor fail (seed 2: B > A ends stuck after 2)"},
      {"left alone it wins", [&](json& r) { board(r, 3)["idleEnds"] = json::array({{{"seed", 1}, {"outcome", "won"}}}); },
       "board 3: left alone it ends won (seed 1)"},
      {"skipped to from a failure it fails",
       [&](json& r) {
         board(r, 3)["idleEnds"] = json::array({{{"seed", 1}, {"outcome", "failed"}, {"after", "a skip from a failure"}}});
       },
       "board 3: left alone after a skip from a failure it ends failed (seed 1)"},
      {"too few controls from 11", [&](json& r) { board(r, 11)["controls"] = 2; }, "board 11: 2 controls, under 3"},
      {"two controls before 11 are fine", [&](json& r) { board(r, 10)["controls"] = 2; }, nullptr},
      {"too few controls from 61", [&](json& r) { board(r, 61)["controls"] = 3; }, "board 61: 3 controls, under 4"},
      {"every order wins", [&](json& r) { board(r, 12)["winShare"] = 1.0; }, "board 12: every order wins"},
      {"no order wins", [&](json& r) { board(r, 2)["shortestWin"] = -1; }, "board 2: no order wins"},
      {"overlapping taps", [&](json& r) { board(r, 4)["geometry"]["overlap"] = true; }, "board 4: tap areas overlap (A / B)"},
      {"centres too close", [&](json& r) { board(r, 4)["geometry"]["minCentrePx"] = 119; },
       "board 4: tap centres 119 px apart, under 120"},
      {"thin machinery", [&](json& r) { board(r, 6)["geometry"]["machinery"] = 0.55; },
       "board 6: the machinery spans 55% of the height, under 60%", true},
      {"a solution missing a seed", [&](json& r) { board(r, 7)["solution"]["1.5s"]["won"] = 1; },
       "board 7: the stored solution (1.5s between actions) wins on 1 of 2 seeds"},
      {"a game error", [&](json& r) { board(r, 8)["errors"] = json::array({"game error: boom"}); }, "board 8: game error: boom"},
      {"easy from 11",
       [&](json& r) {
         for (int n = 11; n <= 60; ++n) board(r, n)["winShare"] = 0.45;
       },
       "boards 11 on: winning orders 0.40 on average, over 1/3"},
      {"short from 31",
       [&](json& r) {
         for (int n = 1; n <= 70; ++n) board(r, n)["shortestWin"] = 2;
       },
       "boards 31 on: shortest win 2.00 actions on average, under 3"},
      {"easy from 61",
       [&](json& r) {
         for (int n = 11; n <= 70; ++n) board(r, n)["winShare"] = 0.25;
       },
       "boards 61 on: winning orders 0.25 on average, over 1/6"},
      {"ten boards easier than the ten before",
       [&](json& r) {
         for (int n = 31; n <= 40; ++n) board(r, n)["winShare"] = 0.25;
       },
       "boards 31-40: winning orders 0.25 on average, more than 0.12 on boards 21-30"},
      {"ten boards shorter than the ten before",
       [&](json& r) {
         for (int n = 21; n <= 30; ++n) board(r, n)["shortestWin"] = 4;
       },
       "boards 31-40: shortest win 3.00 on average, less than 4.00 on boards 21-30"},
      {"a kind of piece on too few boards",
       [&](json& r) {
         json most = json::array();
         for (auto& k : app::kPieceKinds)
           if (k != "bricks") most.push_back(k);
         for (int n = 1; n <= 65; ++n) {
           board(r, n)["pieces"] = most;
           board(r, n)["roles"].erase("bricks");
         }
       },
       "bricks: on 5 boards, with a role on 5, under 6", true},
      {"a kind of piece with a role on too few boards",
       [&](json& r) {
         for (int n = 1; n <= 65; ++n) board(r, n)["roles"].erase("ice");
       },
       "ice: on 70 boards, with a role on 5, under 6", true},
      {"a layout family on six boards",
       [&](json& r) {
         for (int n : {3, 9, 20, 41, 50, 70}) board(r, n)["family"] = 3;
       },
       "layout family of board 3: 6 boards (3, 9, 20, 41, 50, 70), over 5", true},
      {"a layout family on five boards is fine",
       [&](json& r) {
         for (int n : {3, 9, 20, 41, 50}) board(r, n)["family"] = 3;
       },
       nullptr},
      {"pieces are counted only over every board",
       [&](json& r) {
         r["allBoards"] = false;
         for (int n = 1; n <= 70; ++n) board(r, n)["pieces"] = json::array({"pin"});
       },
       nullptr},
      {"a rule of thumb that wins too often",
       [&](json& r) {
         for (int n = 1; n <= 15; ++n) board(r, n)["rulesWon"] = json::array({"lowest first"});
       },
       "the rule \"lowest first\" wins 15 of 70 boards, over a fifth", true},
      {"a rule of thumb on a fifth is fine",
       [&](json& r) {
         for (int n = 1; n <= 14; ++n) board(r, n)["rulesWon"] = json::array({"lowest first"});
       },
       nullptr},
  };
  // A report of the stored solutions alone (`--solutions`) is checked on them alone.
  json solutions = json::array();
  for (int n = 1; n <= 70; ++n) {
    json b = {{"level", n}, {"errors", json::array()}, {"idleEnds", json::array()}, {"solution", goodBoard(n)["solution"]}};
    if (n == 9) b["solution"]["3s"] = {{"won", 28}, {"of", 30}};
    if (n == 10) b["solution"]["3s"] = {{"won", 29}, {"of", 30}};
    solutions.push_back(b);
  }
  EXPECT_EQ(app::CheckLevelRules({{"boards", solutions}, {"allBoards", true}, {"solutionsOnly", true}}),
            std::vector<std::string>{"board 9: the stored solution (3s between actions) wins on 28 of 30 seeds"});

  for (auto& c : cases) {
    json r = {{"boards", good}, {"allBoards", true}};
    c.edit(r);
    auto v = app::CheckLevelRules(r);
    if (!c.expect) {
      EXPECT_TRUE(v.empty()) << c.what << ": " << (v.empty() ? "" : v[0]);
      continue;
    }
    ASSERT_EQ(v.size(), 1u) << c.what << ": " << (v.empty() ? "nothing" : v[0]);
    EXPECT_EQ(v[0], c.expect) << c.what;
    // CI's rules: the same, but for the design rules.
    EXPECT_EQ(app::CheckLevelRules(r, true), c.design ? std::vector<std::string>{} : v) << c.what;
  }
}

}  // namespace
}  // namespace pf::test
