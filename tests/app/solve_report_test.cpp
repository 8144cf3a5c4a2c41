// The measuring tool: the orders it tries, a try from a copy of the built game played as a
// fresh start would, the paced solutions, and the level rules read off a report.
#include <gtest/gtest.h>

#include <set>

#include "app/solve_orders.hpp"
#include "app/solve_report.hpp"
#include "engine/core/log.hpp"

namespace pf::test {
namespace {

using json = nlohmann::json;

std::string shippedContent() { return std::string(PINFLOW_SOURCE_DIR) + "/content"; }

TEST(SolveOrders, EveryOrderUpToTheLimitThenAFixedSampleWithTheRuleOrders) {
  app::OrderSet three = app::OrdersOf(3, 1, 6, 10, {});
  EXPECT_TRUE(three.complete);
  EXPECT_EQ(three.orders.size(), 6u);
  EXPECT_EQ(std::set<std::vector<int>>(three.orders.begin(), three.orders.end()).size(), 6u);

  const std::vector<std::vector<int>> rules = {{6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6}};
  app::OrderSet seven = app::OrdersOf(7, 42, 6, 50, rules);
  EXPECT_FALSE(seven.complete);
  ASSERT_EQ(seven.orders.size(), 52u);
  EXPECT_EQ(seven.orders[0], rules[0]);
  EXPECT_EQ(seven.orders[1], rules[1]);
  EXPECT_EQ(std::set<std::vector<int>>(seven.orders.begin(), seven.orders.end()).size(), 52u);
  for (auto& o : seven.orders) EXPECT_TRUE(std::is_permutation(o.begin(), o.end(), rules[1].begin()));
  // The same sample on every run, another on another board.
  EXPECT_EQ(app::OrdersOf(7, 42, 6, 50, rules).orders, seven.orders);
  EXPECT_NE(app::OrdersOf(7, 43, 6, 50, rules).orders, seven.orders);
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
          {"solution",
           {{"settled", {{"won", 2}, {"of", 2}}}, {"1.5s", {{"won", 2}, {"of", 2}}}, {"3s", {{"won", 2}, {"of", 2}}}}}};
}

TEST(SolveReport, TheRulesCheckNamesEachBrokenRule) {
  json good = json::array();
  for (int n = 1; n <= 70; ++n) good.push_back(goodBoard(n));
  EXPECT_EQ(app::CheckLevelRules({{"boards", good}}), std::vector<std::string>{});

  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* expect;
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
      {"too few controls from 11", [&](json& r) { board(r, 11)["controls"] = 2; }, "board 11: 2 controls, under 3"},
      {"two controls before 11 are fine", [&](json& r) { board(r, 10)["controls"] = 2; }, nullptr},
      {"too few controls from 61", [&](json& r) { board(r, 61)["controls"] = 3; }, "board 61: 3 controls, under 4"},
      {"every order wins", [&](json& r) { board(r, 12)["winShare"] = 1.0; }, "board 12: every order wins"},
      {"no order wins", [&](json& r) { board(r, 2)["shortestWin"] = -1; }, "board 2: no order wins"},
      {"overlapping taps", [&](json& r) { board(r, 4)["geometry"]["overlap"] = true; }, "board 4: tap areas overlap (A / B)"},
      {"centres too close", [&](json& r) { board(r, 4)["geometry"]["minCentrePx"] = 119; },
       "board 4: tap centres 119 px apart, under 120"},
      {"thin machinery", [&](json& r) { board(r, 6)["geometry"]["machinery"] = 0.55; },
       "board 6: the machinery spans 55% of the height, under 60%"},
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
      {"a rule of thumb that wins too often",
       [&](json& r) {
         for (int n = 1; n <= 15; ++n) board(r, n)["rulesWon"] = json::array({"lowest first"});
       },
       "the rule \"lowest first\" wins 15 of 70 boards, over a fifth"},
      {"a rule of thumb on a fifth is fine",
       [&](json& r) {
         for (int n = 1; n <= 14; ++n) board(r, n)["rulesWon"] = json::array({"lowest first"});
       },
       nullptr},
  };
  for (auto& c : cases) {
    json r = {{"boards", good}};
    c.edit(r);
    auto v = app::CheckLevelRules(r);
    if (!c.expect) {
      EXPECT_TRUE(v.empty()) << c.what << ": " << (v.empty() ? "" : v[0]);
      continue;
    }
    ASSERT_EQ(v.size(), 1u) << c.what << ": " << (v.empty() ? "nothing" : v[0]);
    EXPECT_EQ(v[0], c.expect) << c.what;
  }
}

}  // namespace
}  // namespace pf::test
