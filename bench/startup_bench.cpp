// From process start to the end of the first frame: the real program, headless, run for one
// frame (content loaded, sprites and sounds made, store opened, main scene built). The
// figure includes the process's exit, so it is a little above the start-up alone.
#include <benchmark/benchmark.h>

#include "child.hpp"
#include "game_world.hpp"

namespace pf::bench {
namespace {

void BM_Startup(benchmark::State& state) {
  std::string data = FreshDataDir("startup");
  // A run time limit of less than two frames: the first frame runs, then the program ends.
  std::vector<std::string> argv = {ProgramPath(), "--headless", "--offline", "--max-seconds", "0.02",
                                   "--data-dir", data};
  std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
  double peak = 0;
  for (auto _ : state) {
    ChildRun r = RunChild(argv, {env});
    if (!r.error.empty()) {
      state.SkipWithError(r.error.c_str());
      break;
    }
    state.SetIterationTime(r.seconds);
    peak = std::max(peak, r.peakMiB);
  }
  state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_Startup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same start-up in-process, as the solver and the tests pay it for every game they build:
// a headless session made, started, and its first frame run.
void BM_StartupInProcess(benchmark::State& state) {
  for (auto _ : state) {
    auto s = HeadlessSession("startup-in-process");
    s->Start();
    s->Frame(1.0 / 60);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pf::bench
