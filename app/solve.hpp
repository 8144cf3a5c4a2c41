#pragma once
// `pinflow solve`: plays boards in the real game, headless, from a restart of the board,
// over the player's possible actions, and keeps a winning and a failing sequence of each as
// replayable scripts under content/solutions/.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/solve_run.hpp"

namespace pf {
class Scene;
}

namespace pf::app {

// One thing the player can do on a board.
struct SolveAction {
  std::string kind;    // "tap" (a pin), "turn" (hold a rotating pipe), "cut" (a rope)
  std::string target;  // "board:REL" path of what the pointer goes down on
  int frames = 1;      // how long the pointer is held
  int uses = 1;        // how often one sequence may do it
  std::string label;   // for the table: the pin's, pipe's or rope's name
};

struct PlayResult {
  PlayOutcome outcome = PlayOutcome::Open;
  double gameSeconds = 0;
  std::vector<std::string> errors;  // error lines the game logged
};

// The lines that put the game on `level` from a restart of its board: balls at its start
// point, the menu gone, the camera sliding down to it. The solver and the checks play a
// solution after these; the chained run of every level replaces them with a press of Play.
std::vector<std::string> RestartPrelude();
// After a failure: the failure panel is up (a second), the player skips to the next board (a
// restart of that board), the balls pour in and come to rest.
std::vector<std::string> SkipAfterFailure();

// A sequence as a script: every action waits for the board to settle first. A winning script
// ends by waiting for the completion.
std::vector<std::string> SequenceScript(const std::vector<SolveAction>& sequence, bool winning);

// Plays `lines` (after the prelude) on `level` in a fresh in-process game. `graceSeconds`:
// how long to watch once the script is done (a bomb's fuse, a late ball).
PlayResult PlayFromRestart(const std::string& contentDir, int level, const std::vector<std::string>& lines,
                           double graceSeconds, uint64_t seed = 1);

// The player's actions on a board, in board order (pins, rotating pipes, ropes).
std::vector<SolveAction> BoardActions(const std::string& contentDir, int level);
// The same, on the board in play of a running game.
std::vector<SolveAction> BoardActionsIn(const Scene& scene);
// A folder for the solver's sessions and results, removed at exit by the process that made it
// (make it before any fork).
const std::string& SolveScratchDir();
// Runs `work(i)` for i in [0, count) in up to `jobs` forked processes at once; each result comes
// back as JSON through a file of the scratch folder. A process that ends without one (a crash,
// an exception, named by `name(i)` on stderr) gives `missing(i, status)` instead.
std::vector<nlohmann::json> RunInProcesses(size_t count, int jobs, const std::function<nlohmann::json(size_t)>& work,
                                           const std::function<std::string(size_t)>& name,
                                           const std::function<nlohmann::json(size_t, int)>& missing);
// The same on up to `jobs` threads of this process, each game in its own engine context; a
// job that throws gives `failed(i, what)` instead. A crash takes the whole run down.
std::vector<nlohmann::json> RunOnThreads(size_t count, int jobs, const std::function<nlohmann::json(size_t)>& work,
                                         const std::function<nlohmann::json(size_t, const std::string&)>& failed);

struct BoardReport {
  int level = 0;
  int pins = 0;
  int tried = 0;
  bool solved = false;
  std::vector<SolveAction> actions;
  std::vector<int> winner, failing;  // indices into `actions`
  std::string failingOutcome;        // how the failing sequence ends
  std::string error;                 // why the board did not pass
  std::vector<std::string> gameErrors;
  double seconds = 0;

  bool passed() const { return solved && !failing.empty() && error.empty(); }
  std::string Describe(const std::vector<int>& seq) const;
  nlohmann::json ToJson() const;
  static BoardReport FromJson(const nlohmann::json& j);
};

struct SolveLimits {
  int maxSequences = 400;
  int maxDepth = 8;
};

// Breadth first over the sequences (shortest winner first), dropping every sequence whose
// prefix already failed. `progress` gets a line now and then.
BoardReport SolveBoard(const std::string& contentDir, int level, const SolveLimits& limits,
                       const std::function<void(const std::string&)>& progress);

// Replays the stored solution and failing sequence of a board.
struct CheckReport {
  int level = 0;
  bool winReplays = false, failStillFails = false;
  std::string winOutcome, failOutcome, error;
  std::vector<std::string> gameErrors;
  bool passed() const { return winReplays && failStillFails && error.empty() && gameErrors.empty(); }
};
CheckReport CheckBoard(const std::string& contentDir, int level);

// "level07": how files and progress lines name a board.
std::string LevelName(int level);
// The lines of a script file, blank ones left out.
std::vector<std::string> ReadScriptLines(const std::string& path);
// Where a board's scripts are kept.
std::string SolutionPath(const std::string& contentDir, int level, bool winning);
// The number of level boards in the content (levels/levelNN.json from 01 up without a gap).
int CountLevels(const std::string& contentDir);
// One script that plays every level in a row from the menu with the stored solutions,
// pressing Next between them, back to level 1.
std::vector<std::string> ChainScript(const std::string& contentDir, int levels);

struct SolveOptions {
  std::string contentDir;
  int level = 0;  // 0: every level
  int jobs = 1;
  bool check = false;  // replay the stored scripts instead of searching
  SolveLimits limits;
  // Measure the boards instead (solve_report.hpp).
  bool report = false, checkRules = false, ciRules = false;
  std::vector<int> levels;  // with `level`: the boards to measure (none: every board)
  int seeds = 2, sample = 240;
  bool solutionsOnly = false;
  std::string jsonPath, fromPath;
  double frameDt = 0;  // > 0: every run plays at this frame step instead of the default 1/60 s
};
int RunSolveCommand(const SolveOptions& options);

}  // namespace pf::app
