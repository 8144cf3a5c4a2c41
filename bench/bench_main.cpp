// The benchmark program: Google Benchmark runs, then the ratios and targets in one table.
//
// Without arguments every benchmark runs 5 times in random interleaved order, so that the
// game and the bare Box2D figures share the machine's noise; the table uses the medians.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "summary.hpp"

namespace {

using namespace pf::bench;

// The console output as usual, plus the medians kept for the summary (the single run when
// there is only one repetition).
class Collector : public benchmark::ConsoleReporter {
 public:
  Results results;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (!median && !single) continue;
      // Keyed by function and arguments only ("BM_GameFrame/balls:20"), whatever the options.
      std::string key = r.run_name.function_name;
      if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
      Result& out = results[key];
      double iters = r.iterations > 0 ? static_cast<double>(r.iterations) : 1.0;
      if (median) {
        // Aggregates carry the median per-iteration time already, in the run's unit.
        double unit = benchmark::GetTimeUnitMultiplier(r.time_unit);
        out.realSeconds = r.GetAdjustedRealTime() / unit;
        out.cpuSeconds = r.GetAdjustedCPUTime() / unit;
      } else {
        out.realSeconds = r.real_accumulated_time / iters;
        out.cpuSeconds = r.cpu_accumulated_time / iters;
      }
      for (auto& [k, c] : r.counters) out.counters[k] = c.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

bool hasFlag(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
              aggregates = "--benchmark_display_aggregates_only=true";
  if (!hasFlag(argc, argv, "--benchmark_repetitions")) {
    args.push_back(reps.data());
    args.push_back(interleave.data());
    if (!hasFlag(argc, argv, "--benchmark_display_aggregates_only")) args.push_back(aggregates.data());
  }
  bool memory = !hasFlag(argc, argv, "--no-memory");
  bool solver = !hasFlag(argc, argv, "--no-solver");
  std::vector<char*> pass;
  for (char* a : args)
    if (std::strcmp(a, "--no-memory") != 0 && std::strcmp(a, "--no-solver") != 0) pass.push_back(a);
  int n = static_cast<int>(pass.size());
  benchmark::Initialize(&n, pass.data());
  if (benchmark::ReportUnrecognizedArguments(n, pass.data())) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  MemoryFigures mem;
  if (memory) mem = MeasureMemory();
  else mem.notes.push_back("memory not measured (--no-memory)");
  SolverFigures sol;
  if (solver) sol = MeasureSolver();
  else sol.notes.push_back("solver report not run (--no-solver)");
  PrintSummary(collector.results, mem, sol);  // a missed target is a figure, not a failure
  return 0;
}
