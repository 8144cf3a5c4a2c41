// The shipped boards' stored solutions replayed headless from a restart of each board, as
// the solver's checks play them: the runner's speed (frames, script and its waits) and the
// start-up before the first frame.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/solve_run.hpp"
#include "engine/core/log.hpp"
#include "summary.hpp"

namespace pf::bench {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// This thread's processor time: on a shared machine it leaves out the time the runner waited
// for a core, so two builds compare even while other work runs.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Each board's fastest run over the repetitions in this process (sim s per wall s), by level.
std::map<int, double>& fastest() {
  static std::map<int, double> best;
  return best;
}

// Every board with a stored solution, once per iteration.
void BM_Solutions(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string content = std::string(PINFLOW_SOURCE_DIR) + "/content";
  std::vector<int> levels;
  for (int level = 1; level < 1000; ++level) {
    char name[64];
    std::snprintf(name, sizeof name, "/solutions/level%02d.jsonl", level);
    if (!std::filesystem::exists(content + name)) break;
    levels.push_back(level);
  }
  Log::SetQuiet(true);
  std::vector<double> speeds, cpuSpeeds, startups;
  int lost = 0;
  for (auto _ : state) {
    for (int level : levels) {
      char name[64];
      std::snprintf(name, sizeof name, "/solutions/level%02d.jsonl", level);
      auto t0 = Clock::now();
      app::BoardRun run(content, level, 1);
      auto t1 = Clock::now();
      const double c1 = ThreadSeconds();
      run.Script(ReadLines(content + name));
      app::PlayOutcome outcome = run.Run(0.5);
      const double c2 = ThreadSeconds();
      auto t2 = Clock::now();
      if (outcome != app::PlayOutcome::Won) ++lost;
      startups.push_back(std::chrono::duration<double>(t1 - t0).count());
      const double speed = run.gameTime() / std::chrono::duration<double>(t2 - t1).count();
      speeds.push_back(speed);
      double& best = fastest()[level];
      best = std::max(best, speed);
      cpuSpeeds.push_back(run.gameTime() / (c2 - c1));
    }
  }
  Log::SetQuiet(false);
  state.counters["boards"] = static_cast<double>(levels.size());
  state.counters["not_won"] = lost;
  state.counters["runner_sim_s_per_s"] = Median(speeds);
  state.counters["runner_cpu_sim_s_per_s"] = Median(cpuSpeeds);
  state.counters["slowest_sim_s_per_s"] = speeds.empty() ? 0 : *std::min_element(speeds.begin(), speeds.end());
  state.counters["startup_ms"] = 1000 * Median(startups);
}
BENCHMARK(BM_Solutions)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

std::optional<FastestRuns> SolutionsFastestRuns() {
  if (fastest().empty()) return std::nullopt;
  std::vector<double> v;
  for (const auto& [level, speed] : fastest()) v.push_back(speed);
  return FastestRuns{Median(v), static_cast<int>(v.size())};
}

}  // namespace pf::bench
