/*
 * Builds the list of control orders to try on a board and plays them as a tree of forked
 * processes: a copy stands at rest after some first actions, and each next action is played in a
 * further copy. Copies run one at a time and append a JSON line for each ended run to a shared
 * file. Once the tree is done, ExploreOrders reads that file and gives each order the end of the
 * longest recorded run it starts with. PlayOrderFresh plays a single order in one process, without
 * forks.
 */
#include "app/solve_orders.hpp"

#include <fcntl.h>
#if __has_include(<stdio_ext.h>)
#include <stdio_ext.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numeric>
#include <random>

#include "app/state_dump.hpp"
#include "engine/core/scene.hpp"

namespace pf::app {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Starts from the sorted order, which next_permutation needs to reach all n! of them: 4 controls
// give 24 orders if maxComplete allows it. A larger n puts `extra` at the front, duplicates
// dropped, so a caller can tell those orders from drawn ones by index.
OrderSet OrdersOf(int n, int level, int maxComplete, int sample, const std::vector<std::vector<int>>& extra) {
  OrderSet set;
  std::vector<int> p(static_cast<size_t>(n));
  std::iota(p.begin(), p.end(), 0);
  if (n <= maxComplete) {
    do set.orders.push_back(p);
    while (std::next_permutation(p.begin(), p.end()));
    return set;
  }
  set.complete = false;
  std::map<std::vector<int>, bool> seen;
  auto add = [&](const std::vector<int>& o) {
    if (!seen[o]) set.orders.push_back(o);
    seen[o] = true;
  };
  for (auto& o : extra) add(o);
  set.extra = static_cast<int>(set.orders.size());
  // A shuffle of our own: the standard one may differ between libraries, and the sample must
  // be the same wherever it runs.
  std::mt19937_64 rng(0x9e3779b97f4a7c15ull ^ static_cast<uint64_t>(level));
  // Orders already seen are not added again, so the cap on tries ends the loop when few new ones
  // are left. With a sample of 240 and 5 extra orders of which two are equal, set.extra is 4 and
  // drawing goes on to 245 orders in all.
  for (int tries = 0; static_cast<int>(set.orders.size()) < sample + static_cast<int>(extra.size()) && tries < sample * 20;
       ++tries) {
    for (size_t i = p.size() - 1; i > 0; --i) std::swap(p[i], p[rng() % (i + 1)]);
    add(p);
  }
  return set;
}

std::vector<std::string> ActionLines(const SolveAction& a) {
  json act = a.frames > 1 ? json{{"do", "hold"}, {"target", a.target}, {"frames", a.frames}}
                          : json{{"do", "tap"}, {"target", a.target}};
  return {act.dump(), json{{"do", "wait_until"}, {"until", "settled"}, {"timeout", 40}}.dump()};
}

// The event decides before the tag does: a blast is a bomb whatever its tag. Tags are compared as
// spelt here, and an unlisted one comes back unchanged.
std::string HazardKind(const std::string& event, const std::string& tag) {
  if (event == "blast") return "bomb";
  if (event == "heart") return "heart";
  if (event == "portal") return "portal";
  static const std::map<std::string, std::string> kByTag = {{"Poision", "poison"},      {"Lava", "lava"},
                                                            {"BurstingSpikes", "spikes"}, {"Blade", "blade"},
                                                            {"Drum", "acid drum"},        {"Bomb", "bomb"}};
  auto it = kByTag.find(tag);
  return it == kByTag.end() ? tag : it->second;
}

std::vector<std::pair<std::string, std::string>> HazardsMet(BoardRun& run) {
  std::vector<std::pair<std::string, std::string>> out;
  GameObject* board = BoardInPlay(run.scene());
  const std::string root = board ? board->path() + "/" : std::string();
  auto add = [&](const std::string& kind, std::string piece) {
    // Under a root of Level/, the path Level/Trap/Blade becomes Trap/Blade here and Trap on the
    // next line.
    if (!root.empty() && piece.rfind(root, 0) == 0) piece = piece.substr(root.size());
    piece = piece.substr(0, piece.find('/'));
    std::pair<std::string, std::string> c{kind, piece};
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  for (auto& h : run.hazards()) {
    add(HazardKind(h.event, h.tag), h.path);
    if (h.event == "portal" && !h.with.empty()) add("poison", h.with);  // what collapsed it
  }
  return out;
}

// Both streams are flushed before the fork, or text still in their buffers could be printed by
// parent and copy alike. The copy leaves through _exit, so exit handlers inherited from the parent
// do not run in it. What `fn` changes in memory is lost to the parent; results have to go through
// a file. A copy killed by signal 11 gives 139.
int InCopy(const std::function<void()>& fn) {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork a copy of the game");
  if (pid == 0) {
#ifdef __GLIBC__
    // Another thread's line may sit half-written in the copied buffer; the parent prints it.
    __fpurge(stdout);
#endif
    int code = 0;
    try {
      fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      code = 1;
    } catch (...) {
      code = 1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

namespace {

// write may take only part of the text or be interrupted, so this goes on from `done` until all of
// it is out.
void writeAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = ::write(fd, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw std::runtime_error("cannot write the solver's results");
    done += static_cast<size_t>(w);
  }
}

bool isPrefix(const std::vector<int>& pre, const std::vector<int>& of) {
  return pre.size() <= of.size() && std::equal(pre.begin(), pre.end(), of.begin());
}

struct Explorer {
  BoardRun& run;
  const std::vector<SolveAction>& actions;
  const std::vector<std::vector<int>>& orders;
  const ExploreOptions& options;
  int fd = -1;
  std::string tracePath;

  // A crash is recorded by the process that waited, whose `run` still stands before the action.
  // Its errors and hazards are not those of the copy that died, so they are left out.
  void record(const std::vector<int>& played, const std::string& outcome, double t) {
    json j = {{"played", played}, {"outcome", outcome}, {"t", t}};
    if (outcome != "crashed") {
      j["errors"] = run.errors();
      if (outcome == "failed") j["causes"] = HazardsMet(run);
    }
    writeAll(fd, j.dump() + "\n");
  }

  // In the copy that stands at rest after `prefix`: tries each next action of the orders
  // `through` it, each in a copy of its own.
  void node(const std::vector<int>& prefix, const std::vector<size_t>& through) {
    // Groups the orders by their next action, in the order first seen. For 0>1>2, 0>2>1 and 1>0>2
    // the first level plays 0 once for two orders, then 1.
    std::vector<int> nexts;
    std::map<int, std::vector<size_t>> by;
    for (size_t i : through) {
      int a = orders[i][prefix.size()];
      if (!by.count(a)) nexts.push_back(a);
      by[a].push_back(i);
    }
    for (int a : nexts) {
      std::vector<int> played = prefix;
      played.push_back(a);
      int status = InCopy([&] {
        run.Script(ActionLines(actions[static_cast<size_t>(a)]));
        PlayOutcome out = run.Run(0);
        // One order of the group answers for all of them, so orders explored together must have
        // the same length.
        const bool last = played.size() == orders[by[a].front()].size();
        // Undecided with actions left: this copy becomes the parent of the next level and records
        // nothing itself.
        if (out == PlayOutcome::Open && !last) {
          node(played, by[a]);
          return;
        }
        if (out == PlayOutcome::Open) out = run.Run(options.grace);
        record(played, PlayOutcomeName(out), run.gameTime());
        if (options.traceOf && isPrefix(played, *options.traceOf)) {
          std::ofstream f(tracePath, std::ios::trunc);
          for (auto& l : run.traceLines()) f << l << "\n";
        }
      });
      if (status != 0) record(played, "crashed", 0);
      if (prefix.empty() && options.progress)
        options.progress(static_cast<int>(&a - nexts.data()) + 1, static_cast<int>(nexts.size()));
    }
  }
};

}  // namespace

Exploration ExploreOrders(BoardRun& run, const std::vector<SolveAction>& actions, const std::vector<std::vector<int>>& orders,
                          const ExploreOptions& options) {
  Exploration ex;
  if (orders.empty()) return ex;
  static std::atomic<int> serial{0};
  const std::string base =
      (fs::path(SolveScratchDir()) / ("orders-" + std::to_string(getpid()) + "-" + std::to_string(++serial))).string();
  Explorer e{run, actions, orders, options};
  e.tracePath = base + ".trace";
  // Opened once, before the first fork, so that all copies inherit it; O_APPEND puts each line at
  // the end of the file.
  e.fd = ::open((base + ".jsonl").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
  if (e.fd < 0) throw std::runtime_error("cannot make the solver's results file");
  std::vector<size_t> all(orders.size());
  std::iota(all.begin(), all.end(), 0);
  e.node({}, all);
  ::close(e.fd);

  // The longest recorded run that an order starts with is how it ended (a copy that died
  // leaves the orders under it to its own record).
  std::map<std::vector<int>, OrderEnd> ends;
  std::ifstream in(base + ".jsonl");
  for (std::string l; std::getline(in, l);) {
    json j = json::parse(l, nullptr, false);
    if (j.is_discarded()) continue;
    auto played = j.at("played").get<std::vector<int>>();
    // Each record counts as one run, so a shared first action that only leads on to others adds
    // none.
    ++ex.runs;
    ends[played] = {j.at("outcome"), static_cast<int>(played.size()), j.at("t"),
                    j.value("causes", std::vector<std::pair<std::string, std::string>>{})};
    if (j.contains("errors"))
      for (auto& err : j["errors"])
        if (ex.errors.size() < 5 && std::find(ex.errors.begin(), ex.errors.end(), err) == ex.errors.end())
          ex.errors.push_back(err);
  }
  for (auto& o : orders) {
    // Longer prefixes overwrite shorter ones. With {2} crashed and {2, 0} failed on record, the
    // order 2>0>1 ends failed after 2 actions, while 2>1>0 ends crashed after 1.
    OrderEnd end{"crashed", 0, 0, {}};
    for (size_t k = 1; k <= o.size(); ++k)
      if (auto it = ends.find(std::vector<int>(o.begin(), o.begin() + static_cast<long>(k))); it != ends.end())
        end = it->second;
    ex.ends.push_back(end);
  }
  if (options.traceOf) {
    std::ifstream t(e.tracePath);
    for (std::string l; std::getline(t, l);) ex.trace.push_back(l);
  }
  std::error_code ec;
  fs::remove(base + ".jsonl", ec);
  fs::remove(e.tracePath, ec);
  return ex;
}

// Goes through the restart, the balls coming to rest and the actions one by one, each only while
// the outcome is Open. `used` ends up as the number of the action the run stopped on, and only the
// last action is followed by the grace time.
FreshRun PlayOrderFresh(const std::string& contentDir, int level, uint64_t seed, const std::vector<SolveAction>& actions,
                        const std::vector<int>& order, double grace) {
  BoardRun run(contentDir, level, seed, true);
  FreshRun res;
  PlayOutcome out = run.Run(0);  // the restart
  if (out == PlayOutcome::Open) {
    run.Script(SequenceScript({}, false));  // the balls in, the board at rest
    out = run.Run(0);
  }
  for (size_t k = 0; k < order.size() && out == PlayOutcome::Open; ++k) {
    run.Script(ActionLines(actions[static_cast<size_t>(order[k])]));
    out = run.Run(0);
    res.end.used = static_cast<int>(k) + 1;
    if (out == PlayOutcome::Open && k + 1 == order.size()) out = run.Run(grace);
  }
  res.end.outcome = PlayOutcomeName(out);
  if (out == PlayOutcome::Failed) res.end.causes = HazardsMet(run);
  res.end.gameSeconds = run.gameTime();
  res.trace = run.traceLines();
  return res;
}

}  // namespace pf::app
