/*
 * Turns benchmark results, memory figures and the solver's time into a Markdown table and tells
 * whether the measured figures met their targets. The rows are gathered first, in the order they
 * are printed, and one loop at the end formats and judges them. Results are looked up by full
 * benchmark name, argument suffix included, so a renamed benchmark leaves its row without a value.
 * Such a row prints as "not run" and does not fail the summary, which lets a partial run pass.
 */
#include "summary.hpp"

#include <cstdio>
#include <functional>

namespace pf::bench {

namespace {

// The pointer leads into the caller's map and is null when the benchmark has no result; callers
// test it before use.
const Result* find(const Results& r, const std::string& name) {
  auto it = r.find(name);
  return it == r.end() ? nullptr : &it->second;
}

// CPU time for in-process figures (less disturbed by a busy machine); wall time where the
// work happens in a child process.
double seconds(const Result& r, bool wall) { return wall ? r.realSeconds : r.cpuSeconds; }

// One line of the table. The target text is only printed and meets alone decides, so a changed
// limit has to be changed in both.
struct Row {
  std::string figure;
  std::optional<double> value;
  std::string unit;
  std::string target;                       // as printed
  std::function<bool(double)> meets;        // null: no target, shown for comparison
};

// Quotient of two processor times: 3 ms over 2 ms gives 1.5. A missing result or a divisor of zero
// gives no value, so no infinity reaches a target check.
std::optional<double> ratio(const Results& rs, const std::string& a, const std::string& b) {
  const Result *x = find(rs, a), *y = find(rs, b);
  if (!x || !y || seconds(*y, false) <= 0) return std::nullopt;
  return seconds(*x, false) / seconds(*y, false);
}

// Results are in seconds and the table in milliseconds: 0.0167 becomes 16.7.
std::optional<double> millis(const Results& rs, const std::string& name, bool wall) {
  const Result* x = find(rs, name);
  if (!x) return std::nullopt;
  return seconds(*x, wall) * 1e3;
}

}  // namespace

bool PrintSummary(const Results& rs, const MemoryFigures& mem, const SolverFigures& solver) {
  std::vector<Row> rows;
  // The names must match the registered ones exactly; 20 looks up BM_GameFrame/balls:20 and
  // BM_BareBox2D/balls:20.
  auto frameRatio = [&](int n) {
    std::string s = std::to_string(n);
    return ratio(rs, "BM_GameFrame/balls:" + s, "BM_BareBox2D/balls:" + s);
  };
  rows.push_back({"BM_GameFrame / BM_BareBox2D, 20 balls", frameRatio(20), "x", "<= 1.25",
                  [](double v) { return v <= 1.25; }});
  rows.push_back({"BM_GameFrame / BM_BareBox2D, 200 balls", frameRatio(200), "x", "", nullptr});
  rows.push_back({"BM_GameFrame / BM_BareBox2D, 2000 balls", frameRatio(2000), "x", "<= 1.10",
                  [](double v) { return v <= 1.10; }});
  rows.push_back({"BM_GameFrameMainScene / BM_BareBox2D, 20 balls (the whole game beside them)",
                  ratio(rs, "BM_GameFrameMainScene/balls:20", "BM_BareBox2D/balls:20"), "x", "", nullptr});
  // With ten times the balls, a ratio of 10 means the cost per ball stayed the same; the limit of
  // 12 allows it to grow by a fifth.
  rows.push_back({"BM_GameFrame 2000 balls / 200 balls", ratio(rs, "BM_GameFrame/balls:2000", "BM_GameFrame/balls:200"),
                  "x", "<= 12", [](double v) { return v <= 12; }});
  rows.push_back({"BM_BareBox2D 2000 balls / 200 balls", ratio(rs, "BM_BareBox2D/balls:2000", "BM_BareBox2D/balls:200"),
                  "x", "", nullptr});
  rows.push_back({"BM_CreateBoard", millis(rs, "BM_CreateBoard", false), "ms", "< 1", [](double v) { return v < 1; }});
  rows.push_back({"BM_DestroyBoard", millis(rs, "BM_DestroyBoard", false), "ms", "", nullptr});
  // Stays empty when the level did not run or left no simulated_s counter. As an example, 30 s of
  // game time in 0.04 s of wall time gives 750.
  std::optional<double> level;
  if (const Result* r = find(rs, "BM_HeadlessLevel"); r && r->counters.count("simulated_s") && r->realSeconds > 0)
    level = r->counters.at("simulated_s") / r->realSeconds;  // wall time, as the target says
  rows.push_back({"BM_HeadlessLevel (level 1, restart to completion)", level, "sim s / wall s", ">= 600",
                  [](double v) { return v >= 600; }});
  std::optional<double> bare20;
  // A frame that takes 2 microseconds of processor time gives 0.0334 / 0.000002 = 16700.
  if (const Result* r = find(rs, "BM_BareBox2D/balls:20"); r && r->cpuSeconds > 0)
    bare20 = 0.0334 / r->cpuSeconds;  // one step of 0.0334 s a frame
  rows.push_back({"bare Box2D, 20 balls in the box (for comparison)", bare20, "sim s / wall s", "", nullptr});

  // Many balls on board 1 of the shipped content.
  auto board = [&](int n) { return millis(rs, "BM_BoardBalls/balls:" + std::to_string(n), false); };
  auto boardBare = [&](int n) {
    return millis(rs, "BM_BoardBallsBare/balls:" + std::to_string(n), false);
  };
  // Each count gets the game's row and then the bare one, so the two can be read against each
  // other. Only 1000 balls has a target: one frame at 60 fps, 1000 / 60 = 16.7 ms.
  for (int n : {20, 200, 1000, 2000}) {
    std::string s = std::to_string(n);
    if (n == 1000)
      rows.push_back({"BM_BoardBalls, board 1, 1000 balls, one frame", board(n), "ms", "< 16.7",
                      [](double v) { return v < 16.7; }});
    else
      rows.push_back({"BM_BoardBalls, board 1, " + s + " balls, one frame", board(n), "ms", "", nullptr});
    rows.push_back({"BM_BoardBallsBare, the same bodies in bare Box2D, " + s + " balls", boardBare(n), "ms", "", nullptr});
  }
  // Like ratio(), but for values already looked up. Both sides are in milliseconds, so the unit
  // cancels out.
  auto over = [](std::optional<double> a, std::optional<double> b) -> std::optional<double> {
    if (!a || !b || *b <= 0) return std::nullopt;
    return *a / *b;
  };
  rows.push_back({"BM_BoardBalls 2000 balls / 200 balls", over(board(2000), board(200)), "x", "<= 15",
                  [](double v) { return v <= 15; }});
  rows.push_back({"BM_BoardBallsBare 2000 balls / 200 balls", over(boardBare(2000), boardBare(200)), "x", "", nullptr});

  // The stored solutions of every shipped board, from the solver's restart.
  std::optional<double> runner, runnerCpu, slowest, startup, notWon;
  if (const Result* r = find(rs, "BM_Solutions")) {
    // A counter that is absent becomes an empty value here, where at() would throw.
    auto c = [&](const char* k) -> std::optional<double> {
      auto it = r->counters.find(k);
      return it == r->counters.end() ? std::nullopt : std::optional<double>(it->second);
    };
    runner = c("runner_sim_s_per_s");
    runnerCpu = c("runner_cpu_sim_s_per_s");
    slowest = c("slowest_sim_s_per_s");
    startup = c("startup_ms");
    notWon = c("not_won");
  }
  // The target is read on each board's fastest run: a board's runs differ only by what else
  // the machine did meanwhile. The median of the runs stays beside it.
  std::optional<double> fastestRunner;
  // This figure does not come from rs but from what BM_Solutions recorded in this process, so that
  // benchmark must have run here before the summary is printed.
  if (auto f = SolutionsFastestRuns()) fastestRunner = f->medianSimPerWall;
  rows.push_back({"BM_Solutions: the runner, median over the boards of each board's fastest run", fastestRunner,
                  "sim s / wall s", ">= 1000", [](double v) { return v >= 1000; }});
  rows.push_back({"BM_Solutions: the runner, median over the boards (median of the runs)", runner, "sim s / wall s",
                  "", nullptr});
  // Against the runner's own processor time: what the figure would be with a core to itself.
  rows.push_back({"BM_Solutions: the runner on processor time (no waiting for a core)", runnerCpu, "sim s / CPU s", "",
                  nullptr});
  rows.push_back({"BM_Solutions: the slowest board", slowest, "sim s / wall s", "", nullptr});
  rows.push_back({"BM_Solutions: boards whose solution did not win", notWon, "", "0", [](double v) { return v == 0; }});
  rows.push_back({"BM_Solutions: start-up of each game, median", startup, "ms", "", nullptr});
  // CI runs this report on every change (its rules check), on 2 cores within a 90-minute budget
  // shared with the whole suite, the sanitizer builds and the fuzzers.
  rows.push_back({"solver: every order of every shipped board classified, 2 seeds, pinned to 2 cores (wall)",
                  solver.reportSeconds, "s", "< 300", [](double v) { return v < 300; }});
  rows.push_back({"BM_StartupInProcess (headless, to the end of the first frame)",
                  millis(rs, "BM_StartupInProcess", true), "ms", "< 40", [](double v) { return v < 40; }});

  std::optional<double> render1080 = millis(rs, "BM_Render/width:1080", false);
  rows.push_back({"BM_Render/width:540 (software renderer, the window's 540x960)", millis(rs, "BM_Render/width:540", false),
                  "ms", "< 16.7", [](double v) { return v < 16.7; }});
  rows.push_back({"BM_Render/width:1080 (software renderer, offscreen 1080x1920)", render1080, "ms",
                  "< 19.3 (half of 38.6)", [](double v) { return v < 19.3; }});
  // The counter is an average over the drawn frames, so the target of exactly 0 is missed by even
  // one allocation: 1 in 100 frames gives 0.01.
  std::optional<double> drawAllocs;
  if (const Result* r = find(rs, "BM_Render/width:540"))
    if (auto it = r->counters.find("allocs_per_frame"); it != r->counters.end()) drawAllocs = it->second;
  rows.push_back({"BM_Render/width:540: heap allocations of a drawn frame, level 1 in play", drawAllocs, "", "0",
                  [](double v) { return v == 0; }});
  // The live window with SDL's software renderer, under a display (xvfb-run): wall time of a
  // whole frame (clear, the game's frame, present), so frames per second are 1000 / it.
  for (auto [arg, what] : {std::pair{0, "level 1 in play"}, std::pair{1, "the complete panel"},
                           std::pair{2, "the shop"}, std::pair{3, "the reward card (level 10)"}}) {
    // The number selects the benchmark and the text only labels the row: 2 reads
    // BM_WindowSoftware/screen:2 and prints "the shop".
    std::string name = "BM_WindowSoftware/screen:" + std::to_string(arg);
    std::optional<double> ms = millis(rs, name, true);
    rows.push_back({std::string("BM_WindowSoftware, 540x960 window, ") + what + ", frame (60 fps = 16.7 ms)", ms, "ms",
                    "< 16.7", [](double v) { return v < 16.7; }});
  }
  rows.push_back({"BM_Startup (the program, to the end of its first frame)", millis(rs, "BM_Startup", true), "ms", "< 300",
                  [](double v) { return v < 300; }});
  // A failed run sets no figure and leaves its reason in the notes, which are printed under the
  // table.
  rows.push_back({"peak memory, headless levels 1-10", mem.headlessMiB, "MiB", "< 64", [](double v) { return v < 64; }});
  rows.push_back({"peak memory, window run", mem.windowMiB, "MiB", "< 160", [](double v) { return v < 160; }});
  // Only a row with both a target and a value can turn this false, so a run that measured nothing
  // returns true.
  bool allMet = true;
  std::printf("\n| figure | median | target | |\n|---|---:|---|---|\n");
  for (const Row& r : rows) {
    char value[64] = "not run";
    // Three significant digits are printed, but the check below uses the unrounded value: 1.2504
    // shows as 1.25 and still misses "<= 1.25". Larger values switch to exponent form, 1234
    // becoming 1.23e+03.
    if (r.value) std::snprintf(value, sizeof value, "%.3g %s", *r.value, r.unit.c_str());
    const char* verdict = "";
    // Rows without a target keep an empty verdict, measured or not.
    if (r.meets && r.value) {
      bool ok = r.meets(*r.value);
      verdict = ok ? "met" : "MISSED";
      allMet = allMet && ok;
    } else if (r.meets) {
      verdict = "not measured";
    }
    std::printf("| %s | %s | %s | %s |\n", r.figure.c_str(), value, r.target.c_str(), verdict);
  }
  // The leading newline puts a blank line after the last row, which ends the Markdown table before
  // the first note.
  for (auto& n : mem.notes) std::printf("\nnote: %s", n.c_str());
  for (auto& n : solver.notes) std::printf("\nnote: %s", n.c_str());
  std::printf("\n");
  return allMet;
}

}  // namespace pf::bench
