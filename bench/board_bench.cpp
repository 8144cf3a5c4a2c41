// Boards of the shipped content: created by the game manager, destroyed by the engine, and a
// whole level played headless.
#include <benchmark/benchmark.h>

#include <optional>

#include "app/script.hpp"
#include "app/trace_writer.hpp"
#include "engine/core/time.hpp"
#include "game/game_manager.hpp"
#include "game_world.hpp"

namespace pf::bench {
namespace {

// The shipped game started headless: the menu up and level 1's board built below it.
std::unique_ptr<app::Session> StartedGame(const char* tag) {
  auto s = HeadlessSession(tag);
  s->Start();
  s->Frame(1.0 / 60);  // start-up runs in the first frame
  return s;
}

void BM_CreateBoard(benchmark::State& state) {
  auto s = StartedGame("create");
  GameManager& gm = *GameManager::Instance;
  Scene& scene = s->engine().scene();
  gm.currentLevelNumber = 1;
  for (auto _ : state) {
    float slot = gm.levelSpawnLocation;
    gm.CreateLevel();
    state.PauseTiming();
    // Only the new board stays: the previous one goes now rather than 5 s later, and the
    // next board is built in the same slot, so every iteration starts alike.
    scene.Destroy(gm._previousLevel.get());
    scene.FlushDestroyed();
    gm.levelSpawnLocation = slot;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateBoard)->Unit(benchmark::kMicrosecond);

void BM_DestroyBoard(benchmark::State& state) {
  auto s = StartedGame("destroy");
  GameManager& gm = *GameManager::Instance;
  Scene& scene = s->engine().scene();
  GameObject& tmpl = *gm.levels.at(1).require();
  for (auto _ : state) {
    state.PauseTiming();
    GameObject* board = scene.Instantiate(tmpl, Vec3{0, -76.8f, 0});
    // A finished board has lived through many frames before it goes (5 s at the least).
    s->Frame(1.0 / 60);
    state.ResumeTiming();
    // What the delayed destruction of a finished board does at the end of its frame.
    scene.Destroy(board);
    scene.FlushDestroyed();
  }
}
BENCHMARK(BM_DestroyBoard)->Unit(benchmark::kMicrosecond);

// Level 1 from a restart to its completion: the balls drop from the start pipe into the
// chamber, the pin is tapped, they roll into the cup.
void BM_HeadlessLevel(benchmark::State& state) {
  auto s = StartedGame("level");
  GameManager& gm = *GameManager::Instance;
  app::ActionRunner actions(*s);
  const double dt = s->options().frameDt;
  bool completed = false;
  int observer = s->trace()->Observe([&](const app::TraceWriter::Record& r) {
    if (r.value("type", "") == "analytics" && r.value("name", "") == "level_complete_1.1.1") completed = true;
  });
  // Play is pressed and the balls fall from the menu into level 1 first, as in a real start.
  actions.Press("Canvas/MenuPanel/PlayButton");
  for (int i = 0; i < 10 * 60; ++i) s->Frame(dt);
  const double tapAfter = 3.0, limit = 60.0;
  double simulated = 0;
  for (auto _ : state) {
    gm.currentLevelNumber = 1;
    gm.RestartLevel();
    double t0 = Time::timeD;
    completed = false;
    bool tapped = false;
    while (!completed && Time::timeD - t0 < limit) {
      if (!tapped && Time::timeD - t0 >= tapAfter) tapped = actions.Tap("board:Pin1/Bar") || true;
      s->Frame(dt);
    }
    if (!completed) {
      state.SkipWithError("level 1 did not complete within 60 s");
      break;
    }
    simulated += Time::timeD - t0;
    state.PauseTiming();
    // Let the completion sequence finish, then stand where a player pressing restart would.
    for (int i = 0; i < 4 * 60; ++i) s->Frame(dt);
    gm.levelCompletedPanel->SetActive(false);
    gm.gameplayPanel->SetActive(true);
    state.ResumeTiming();
  }
  s->trace()->Unobserve(observer);
  if (state.iterations() > 0) state.counters["simulated_s"] = simulated / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pf::bench
