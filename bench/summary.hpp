#pragma once
// What the benchmark program prints after the runs: each figure against its target.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf::bench {

// Medians of one benchmark over its repetitions: seconds per iteration, and its counters.
struct Result {
  double realSeconds = 0, cpuSeconds = 0;
  std::map<std::string, double> counters;
};
using Results = std::map<std::string, Result>;

// Peak memory of whole runs of the program (MiB), measured after the benchmarks.
struct MemoryFigures {
  std::optional<double> headlessMiB, windowMiB;
  std::vector<std::string> notes;  // why a figure is missing
};
MemoryFigures MeasureMemory();

// The solver's report over every shipped board on two cores (seconds on the clock).
struct SolverFigures {
  std::optional<double> reportSeconds;
  std::vector<std::string> notes;
};
SolverFigures MeasureSolver();

// BM_Solutions' runner taken at each board's fastest run over the repetitions (the run the
// machine disturbed least), the median over the boards; none when it did not run.
struct FastestRuns {
  double medianSimPerWall = 0;
  int boards = 0;
};
std::optional<FastestRuns> SolutionsFastestRuns();

// Prints the table of figures against their targets; false when a target is missed.
bool PrintSummary(const Results& results, const MemoryFigures& memory, const SolverFigures& solver);

}  // namespace pf::bench
