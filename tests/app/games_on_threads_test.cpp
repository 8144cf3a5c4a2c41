// Games on threads of one process: each plays exactly as it does alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/solve.hpp"
#include "app/solve_run.hpp"
#include "engine/core/log.hpp"

namespace pf::test {
namespace {

std::string threadsContent() { return PINFLOW_SOURCE_DIR "/content"; }

struct ThreadPlay {
  app::PlayOutcome outcome = app::PlayOutcome::Open;
  std::vector<std::string> trace, errors;
};

// A stored script of a board, played from its restart with the whole trace kept.
ThreadPlay PlayAlone(int level, bool winning, uint64_t seed) {
  app::BoardRun run(threadsContent(), level, seed, true);
  run.Script(app::ReadScriptLines(app::SolutionPath(threadsContent(), level, winning)));
  ThreadPlay p;
  p.outcome = run.Run(2.5);
  p.trace = run.traceLines();
  p.errors = run.errors();
  return p;
}

struct ThreadGame {
  int level;
  bool winning;
  uint64_t seed;
};

// Two threads play two boards each at once, one game after another on each thread (hearts,
// a bomb, a portal, poison and an acid drum among them): every game traces byte for byte what
// it traces alone, so no game reads or moves another's log, trace, flags, clock or sounds.
TEST(GamesOnThreads, TwoGamesAtOnceTraceAsEachAlone) {
  Log::SetQuiet(true);
  const std::vector<std::vector<ThreadGame>> threads = {{{27, true, 1}, {8, false, 2}}, {{8, true, 1}, {27, false, 3}}};
  std::vector<std::vector<ThreadPlay>> alone(threads.size()), together(threads.size());
  for (size_t t = 0; t < threads.size(); ++t)
    for (auto& g : threads[t]) alone[t].push_back(PlayAlone(g.level, g.winning, g.seed));

  std::vector<std::thread> running;
  for (size_t t = 0; t < threads.size(); ++t)
    running.emplace_back([&, t] {
      for (auto& g : threads[t]) together[t].push_back(PlayAlone(g.level, g.winning, g.seed));
    });
  for (auto& r : running) r.join();
  Log::SetQuiet(false);

  for (size_t t = 0; t < threads.size(); ++t)
    for (size_t i = 0; i < threads[t].size(); ++i) {
      const ThreadGame& g = threads[t][i];
      SCOPED_TRACE("level " + std::to_string(g.level) + (g.winning ? " solution" : " failing sequence") + ", seed " +
                   std::to_string(g.seed));
      const ThreadPlay &a = alone[t][i], &b = together[t][i];
      EXPECT_EQ(a.outcome, g.winning ? app::PlayOutcome::Won : app::PlayOutcome::Failed);
      EXPECT_EQ(b.outcome, a.outcome);
      EXPECT_TRUE(a.errors.empty()) << a.errors.front();
      EXPECT_EQ(b.errors, a.errors);
      ASSERT_GT(a.trace.size(), 50u);
      ASSERT_EQ(b.trace.size(), a.trace.size());
      for (size_t k = 0; k < a.trace.size(); ++k) ASSERT_EQ(b.trace[k], a.trace[k]) << "record " << k;
    }
}

// A solver's game keeps its store in memory and writes no analytics log: its analytics events
// still reach the script (the solution waits on one) but no file is made in its folder.
TEST(GamesOnThreads, ASolverGameWritesNoAnalyticsLog) {
  Log::SetQuiet(true);
  app::BoardRun run(threadsContent(), 1, 1);
  run.Script(app::ReadScriptLines(app::SolutionPath(threadsContent(), 1, true)));
  EXPECT_EQ(run.Run(2.5), app::PlayOutcome::Won);
  Log::SetQuiet(false);
  for (const auto& e : std::filesystem::recursive_directory_iterator(app::SolveScratchDir()))
    EXPECT_NE(e.path().filename(), "analytics.jsonl") << e.path();
}

// The solver's pool: every job's result in its place, and a job that throws names its board
// instead of ending the run.
TEST(GamesOnThreads, ThePoolKeepsEachResultInItsPlace) {
  auto results = app::RunOnThreads(
      40, 4,
      [](size_t i) {
        if (i == 17) throw std::runtime_error("no such board");
        return nlohmann::json{{"i", i}};
      },
      [](size_t i, const std::string& why) { return nlohmann::json{{"failed", i}, {"why", why}}; });
  ASSERT_EQ(results.size(), 40u);
  for (size_t i = 0; i < results.size(); ++i)
    if (i == 17) EXPECT_EQ(results[i], (nlohmann::json{{"failed", 17}, {"why", "no such board"}}));
    else EXPECT_EQ(results[i], (nlohmann::json{{"i", i}}));
}

}  // namespace
}  // namespace pf::test
