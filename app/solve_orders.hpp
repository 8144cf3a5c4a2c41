#pragma once
// Playing many orders of a board's controls on one built game: every try goes on from a copy
// of the process (fork) taken where the board rests before its next action, so the game is
// built once, a try starts exactly where a fresh start would be, and orders that share their
// first actions play them once.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/solve.hpp"

namespace pf::app {

// The orders to try of `n` controls: every permutation up to `maxComplete` controls, else
// `extra` first and then a fixed random sample of `sample` permutations (the same on every run).
struct OrderSet {
  std::vector<std::vector<int>> orders;
  bool complete = true;
  int extra = 0;  // in a sample, how many orders at the front are `extra` (not drawn at random)
};
OrderSet OrdersOf(int n, int level, int maxComplete, int sample, const std::vector<std::vector<int>>& extra);

// How one order ended: after `used` of its actions (a win or a failure stops it early).
struct OrderEnd {
  std::string outcome;  // PlayOutcomeName, or "crashed"
  int used = 0;
  double gameSeconds = 0;
  // What a failure came through: (kind of piece, the board's top-level object holding it).
  std::vector<std::pair<std::string, std::string>> causes;
};

// The kind of piece (as PiecesOn names them) behind a `hazard` record.
std::string HazardKind(const std::string& event, const std::string& tag);
// The hazards `run` has met so far, as (kind, top-level object of the board in play).
std::vector<std::pair<std::string, std::string>> HazardsMet(BoardRun& run);

struct Exploration {
  std::vector<OrderEnd> ends;  // one for each order, in the set's order
  std::vector<std::string> errors;  // error lines the game logged (the first few)
  int runs = 0;                     // actions played (each a try that went on from a copy)
  std::vector<std::string> trace;   // the trace lines of the run of `traceOf` (kept by `run`)
};

struct ExploreOptions {
  double grace = BoardRun::kGraceSeconds;  // how long to watch once every action of an order is used
  std::optional<std::vector<int>> traceOf;
  // Called after each first action's orders are all played: (done, of).
  std::function<void(int, int)> progress;
};

// The script lines of one action and the wait for the board to rest after it.
std::vector<std::string> ActionLines(const SolveAction& a);

// `run` must be at rest before the first action (its script done). Leaves `run` as it was.
Exploration ExploreOrders(BoardRun& run, const std::vector<SolveAction>& actions, const std::vector<std::vector<int>>& orders,
                          const ExploreOptions& options);

// The same orders played one after the other, each in a game built for it (what the copies
// stand in for; tests compare the two).
struct FreshRun {
  OrderEnd end;
  std::vector<std::string> trace;
};
FreshRun PlayOrderFresh(const std::string& contentDir, int level, uint64_t seed, const std::vector<SolveAction>& actions,
                        const std::vector<int>& order, double grace = BoardRun::kGraceSeconds);

// Runs `fn` in a copy of this process and waits for it; the copy's exit status (nonzero when
// `fn` threw or the copy died).
int InCopy(const std::function<void()>& fn);

}  // namespace pf::app
