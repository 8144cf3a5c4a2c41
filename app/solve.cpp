/*
 * Searches boards for a sequence of player actions that wins and one that does not, stores both as
 * scripts, and replays stored scripts to check that they still end the same way. RunSolveCommand
 * chooses between a report, a check and a search. A search gives each board a process of its own,
 * where SolveBoard builds the game once and forks it again for every try; a check replays on
 * threads, with a new game for each script. Results cross process borders as JSON files in the
 * scratch directory, so that directory has to exist before the first fork. Sequences are held as
 * indices into a board's action list, and turn into script lines only when played or stored.
 */
#include "app/solve.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/script.hpp"
#include "app/session.hpp"
#include "app/solve_orders.hpp"
#include "app/solve_report.hpp"
#include "app/solve_run.hpp"
#include "app/solve_watch.hpp"
#include "app/state_dump.hpp"
#include "app/tools.hpp"
#include "app/trace_writer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/store.hpp"
#include "game/game_manager.hpp"
#include "pieces/pointer_piece.hpp"

namespace pf::app {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The tries, the replay of a found winner and the later check all run with this same grace, so
// their outcomes can be compared.
constexpr double kGraceSeconds = BoardRun::kGraceSeconds;

// dump() without an indent puts no line break into its output and escapes those inside strings, so
// one value is one line of the script.
std::string line(const json& j) { return j.dump(); }

// Walks up the parents and puts each name in front: an object B in A on the board gives "A/B". The
// board's own name is left out, and the board itself gives an empty path.
std::string relPath(const GameObject* board, const GameObject* o) {
  std::string p;
  for (; o && o != board; o = o->parent()) p = o->name() + (p.empty() ? "" : "/" + p);
  return p;
}

json waitUntil(const char* what, double timeout) {
  return {{"do", "wait_until"}, {"until", what}, {"timeout", timeout}};
}

// Makes the directory first, as a content tree that was never solved may have none, and replaces
// an earlier file instead of adding to it.
void writeLines(const std::string& path, const std::vector<std::string>& lines) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::trunc);
  for (auto& l : lines) out << l << "\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// A line of only spaces, tabs or carriage returns counts as blank and is dropped; the others are
// kept as they stand. Throws when the file cannot be opened, so a missing solution does not pass
// for an empty script.
std::vector<std::string> ReadScriptLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> out;
  std::string s;
  while (std::getline(in, s))
    if (s.find_first_not_of(" \t\r") != std::string::npos) out.push_back(s);
  return out;
}

// Pads to two digits: 7 gives "level07" and 123 gives "level123". Board files, solution files and
// the tables all use this form, so a change here means renaming the content too.
std::string LevelName(int level) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "level%02d", level);
  return buf;
}

// The order counts: the restart needs the board that the first wait announces, and Play is pressed
// only on the restarted level.
std::vector<std::string> RestartPrelude() {
  return {
      // Start-up builds the board of the stored level below the menu in the first frame.
      line({{"do", "wait_for"}, {"type", "level"}, {"name", "started"}, {"timeout", 5}}),
      line({{"do", "call"}, {"target", "GameManager"}, {"op", "RestartLevel"}}),
      line({{"do", "press"}, {"target", "Canvas/MenuPanel/PlayButton"}}),
  };
}

// The hold at (100, 100), off the board, lets 60 frames pass before the skip. The two waits then
// leave the script at the next board with its start over and at rest, where a sequence can begin.
std::vector<std::string> SkipAfterFailure() {
  return {
      line({{"do", "hold"}, {"world", {100, 100}}, {"frames", 60}}),
      line({{"do", "call"}, {"target", "GameManager"}, {"op", "SkipLevel"}}),
      line(waitUntil("started", 40)),
      line(waitUntil("settled", 40)),
  };
}

// Waits for a board that has started and settled, then lets it settle again after each action, so
// that no action depends on how fast the one before it plays out. Two actions give 2 + 2 * 2 = 6
// lines; an empty sequence gives the two opening waits alone, which is how the search plays a
// board with no action.
std::vector<std::string> SequenceScript(const std::vector<SolveAction>& sequence, bool winning) {
  std::vector<std::string> out;
  out.push_back(line(waitUntil("started", 40)));
  out.push_back(line(waitUntil("settled", 40)));
  for (size_t i = 0; i < sequence.size(); ++i) {
    const SolveAction& a = sequence[i];
    // A tap is a press of one frame, so only longer presses need the frame count written out.
    json act = a.frames > 1 ? json{{"do", "hold"}, {"target", a.target}, {"frames", a.frames}}
                            : json{{"do", "tap"}, {"target", a.target}};
    out.push_back(line(act));
    // A stored winner waits for the completion event itself after its last action. The search
    // passes false, as it cannot know yet whether a try wins.
    if (winning && i + 1 == sequence.size())
      out.push_back(line({{"do", "wait_for"}, {"type", "analytics"}, {"name", "level_complete_1.1.1"},
                          {"timeout", 40}}));
    else
      out.push_back(line(waitUntil("settled", 40)));
  }
  return out;
}

// Builds a new game for each call, so nothing of an earlier play can affect the outcome. The lines
// start at the restarted board and need no prelude of their own.
PlayResult PlayFromRestart(const std::string& contentDir, int level, const std::vector<std::string>& lines,
                           double graceSeconds, uint64_t seed) {
  BoardRun run(contentDir, level, seed);
  run.Script(lines);
  PlayResult res;
  res.outcome = run.Run(graceSeconds);
  res.gameSeconds = run.gameTime();
  res.errors = run.errors();
  return res;
}

// Runs without a script and without grace, just far enough to have the board in play, and lists
// from that scene.
std::vector<SolveAction> BoardActions(const std::string& contentDir, int level) {
  BoardRun run(contentDir, level, 1);
  run.Run(0);
  return BoardActionsIn(run.scene());
}

// The order of the list is part of the result: the search tries actions in this order, and its
// sequences are indices into it. A piece that fails a check below throws for the whole board;
// leaving it out would let the search judge a board with an action missing.
std::vector<SolveAction> BoardActionsIn(const Scene& scene) {
  GameObject* board = BoardInPlay(scene);
  if (!board) throw std::runtime_error("no board in play");
  std::vector<SolveAction> out;
  // Every kind of pointer piece lists what the player can do on the board, in the kinds' order.
  for (const PointerPiece* kind : PointerPiece::All()) {
    std::vector<PieceAction> found;
    kind->ListActions(*board, found);
    for (PieceAction& p : found) {
      SolveAction a{p.kind, "board:" + relPath(board, p.aim), p.frames, p.uses, p.label};
      // Two siblings of the same name share one path, and a script could then only ever reach one
      // of them. Resolving the path back to the object catches this before anything is played.
      if (ResolvePath(scene, a.target) != p.aim)
        throw std::runtime_error("'" + a.target + "' names another object first: give it a name of its own");
      // The pointer goes down on the centre of the first collider; the game must find this
      // piece there and not a wall drawn over it.
      std::optional<Vec2> at = ColliderCentre(*p.aim);
      // An aim without a collider has no centre, so it is reported below as finding "nothing".
      Collider2D* hit = at ? Physics2D::OverlapPoint(*at) : nullptr;
      const GameObject* got = hit ? hit->gameObject() : nullptr;
      // The object hit need not be the aim itself: the kind decides through Reaches which objects
      // count for its piece.
      if (!got || !kind->Reaches(*got, *p.aim))
        throw std::runtime_error("a tap on " + a.label + " finds " + (got ? "'" + relPath(board, got) + "'" : "nothing") +
                                 " instead");
      out.push_back(std::move(a));
    }
  }
  return out;
}

// Taps go by their label alone and other kinds name themselves: a tap on A followed by a hold on B
// reads "A > hold B". The indices must belong to this report's own action list.
std::string BoardReport::Describe(const std::vector<int>& seq) const {
  if (seq.empty()) return "-";
  std::string s;
  for (int i : seq) {
    const SolveAction& a = actions[static_cast<size_t>(i)];
    if (!s.empty()) s += " > ";
    s += a.kind == "tap" ? a.label : a.kind + " " + a.label;
  }
  return s;
}

// Carries the report from the board's process to the parent. The action list has to travel along,
// as winner and failing are only indices into it.
json BoardReport::ToJson() const {
  json acts = json::array();
  for (auto& a : actions)
    acts.push_back({{"kind", a.kind}, {"target", a.target}, {"frames", a.frames}, {"uses", a.uses}, {"label", a.label}});
  return {{"level", level},     {"pins", pins},         {"tried", tried},   {"solved", solved},
          {"actions", acts},    {"winner", winner},     {"failing", failing}, {"failingOutcome", failingOutcome},
          {"error", error},     {"gameErrors", gameErrors}, {"seconds", seconds}};
}

// The counterpart of ToJson: at() throws on a missing key, so a new field has to be added in both.
// The action's values are given by position and must follow the order of SolveAction's members.
BoardReport BoardReport::FromJson(const json& j) {
  BoardReport r;
  r.level = j.at("level");
  r.pins = j.at("pins");
  r.tried = j.at("tried");
  r.solved = j.at("solved");
  for (auto& a : j.at("actions"))
    r.actions.push_back({a.at("kind"), a.at("target"), a.at("frames"), a.at("uses"), a.at("label")});
  r.winner = j.at("winner").get<std::vector<int>>();
  r.failing = j.at("failing").get<std::vector<int>>();
  r.failingOutcome = j.at("failingOutcome");
  r.error = j.at("error");
  r.gameErrors = j.at("gameErrors").get<std::vector<std::string>>();
  r.seconds = j.at("seconds");
  return r;
}

// Goes breadth first through the sequences, one action longer in each round, and stops once it has
// both a winner and a failing sequence or reaches a limit. Faults end up in the report's error and
// are not thrown, so the caller gets a report for a bad board as well.
BoardReport SolveBoard(const std::string& contentDir, int level, const SolveLimits& limits,
                       const std::function<void(const std::string&)>& progress) {
  auto t0 = std::chrono::steady_clock::now();
  BoardReport rep;
  rep.level = level;
  auto say = [&](const std::string& s) {
    if (progress) progress(LevelName(level) + ": " + s);
  };
  // Keeps at most five different messages: the same error tends to come back in try after try and
  // would fill the report.
  auto noteErrors = [&](const PlayResult& r) {
    for (auto& e : r.errors)
      if (rep.gameErrors.size() < 5 &&
          std::find(rep.gameErrors.begin(), rep.gameErrors.end(), e) == rep.gameErrors.end())
        rep.gameErrors.push_back(e);
  };
  try {
    // The game is built once; every sequence is played from a copy of it (fork), restarted
    // on the board, and the outcome comes back through a file.
    std::optional<BoardRun> root;
    // Held in an optional so that this game can be dropped before the replay at the end builds
    // another in the same process.
    root.emplace(contentDir, level, 1);
    // Every try starts from this state, so a board that is already decided here leaves nothing to
    // search.
    if (PlayOutcome o = root->Run(0); o != PlayOutcome::Open)
      throw std::runtime_error(std::string("the restart ends ") + PlayOutcomeName(o));
    rep.actions = BoardActionsIn(root->scene());
    // Only taps count as pins; holds and other kinds are searched too but are not in this number.
    for (auto& a : rep.actions)
      if (a.kind == "tap") ++rep.pins;
    if (rep.actions.empty()) throw std::runtime_error("the board gives the player nothing to do");
    auto seqOf = [&](const std::vector<int>& idx) {
      std::vector<SolveAction> s;
      for (int i : idx) s.push_back(rep.actions[static_cast<size_t>(i)]);
      return s;
    };
    // One file for each board: the boards of a run share the process.
    const std::string resultPath =
        (fs::path(SolveScratchDir()) / ("try-" + std::to_string(getpid()) + "-" + LevelName(level))).string();
    // Plays one sequence and returns its outcome. The result file goes first, so that a copy that
    // dies early cannot be taken for the try before it.
    auto play = [&](const std::vector<int>& idx) {
      std::error_code ec;
      fs::remove(resultPath, ec);
      // The script runs in the copy alone. The root game stays at the restarted board, and the
      // next try begins from exactly the same state.
      int status = InCopy([&] {
        root->Script(SequenceScript(seqOf(idx), false));
        PlayOutcome o = root->Run(kGraceSeconds);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the copy ends and the parent reads the file.
        std::ofstream(resultPath) << json{{"outcome", static_cast<int>(o)}, {"t", root->gameTime()}, {"errors", root->errors()}}.dump();
      });
      std::ifstream in(resultPath);
      // Parsing without exceptions turns a missing or cut-off file into a discarded value, which
      // the next line handles together with a bad exit status. One crashed try ends the search of
      // the whole board.
      json j = json::parse(in, nullptr, false);
      if (status != 0 || j.is_discarded()) throw std::runtime_error("a try of " + rep.Describe(idx) + " crashed");
      PlayResult r;
      r.outcome = static_cast<PlayOutcome>(j["outcome"].get<int>());
      r.gameSeconds = j["t"];
      r.errors = j["errors"].get<std::vector<std::string>>();
      noteErrors(r);
      return r;
    };

    // The board must stay open when left alone; otherwise the outcome of a sequence would say
    // nothing about its actions. This play is not counted in tried.
    PlayResult idle = play({});
    if (idle.outcome == PlayOutcome::Won) throw std::runtime_error("the board completes with no action");
    if (idle.outcome != PlayOutcome::Open)
      throw std::runtime_error(std::string("with no action the board ") + PlayOutcomeName(idle.outcome));

    // Holds the sequences that are still open after the last round, at first just the empty one.
    // With three actions of one use each, the rounds play at most 3, then 6, then 6 sequences, 15
    // in all. Since shorter ones go first, the winner found is one of the shortest.
    std::vector<std::vector<int>> frontier{{}};
    for (int depth = 1; depth <= limits.maxDepth && !frontier.empty(); ++depth) {
      std::vector<std::vector<int>> next;
      for (auto& seq : frontier) {
        for (size_t a = 0; a < rep.actions.size(); ++a) {
          // An action may be repeated up to its number of uses: with 2 uses, "A > A" is played but
          // a third A is skipped.
          int used = static_cast<int>(std::count(seq.begin(), seq.end(), static_cast<int>(a)));
          if (used >= rep.actions[a].uses) continue;
          // Leaves only the loop over the actions. The remaining sequences stop here as well
          // without being played, and the check at the end of the round ends the search.
          if (rep.tried >= limits.maxSequences) break;
          std::vector<int> s = seq;
          s.push_back(static_cast<int>(a));
          PlayResult r = play(s);
          ++rep.tried;
          // Tells an open board that can still be played from one that is stuck: with no use left
          // of any action, an open board counts as a failure below.
          bool moreLeft = false;
          for (size_t b = 0; b < rep.actions.size(); ++b)
            if (std::count(s.begin(), s.end(), static_cast<int>(b)) < rep.actions[b].uses) moreLeft = true;
          if (r.outcome == PlayOutcome::Won) {
            // Only the first winner is kept. The search may go on after it, as a failing sequence
            // is wanted too, and a won sequence is never extended.
            if (!rep.solved) {
              rep.solved = true;
              rep.winner = s;
              say("won with " + rep.Describe(s) + " after " + std::to_string(rep.tried) + " sequences");
            }
          } else if (r.outcome == PlayOutcome::Open && moreLeft) {
            // Only open sequences grow, which keeps every continuation of a decided board out of
            // the next round.
            next.push_back(s);
          } else if (rep.failing.empty()) {
            rep.failing = s;
            rep.failingOutcome = PlayOutcomeName(r.outcome);
            say("fails with " + rep.Describe(s) + " (" + rep.failingOutcome + ")");
          }
          if (rep.solved && !rep.failing.empty()) break;
        }
        if (rep.solved && !rep.failing.empty()) break;
      }
      if (rep.solved && !rep.failing.empty()) break;
      frontier = std::move(next);
      say("depth " + std::to_string(depth) + ": " + std::to_string(rep.tried) + " sequences tried, " +
          std::to_string(frontier.size()) + " still open");
      if (rep.tried >= limits.maxSequences) break;
    }
    root.reset();  // one game at a time in a process: the replay below builds its own
    // The stored script ends on the completion event where the search waited for the board to
    // settle, and it runs in a new game, not in a fork. Its win therefore has to be shown
    // separately.
    if (rep.solved) {
      // The stored form must win as the search saw it.
      PlayResult r = PlayFromRestart(contentDir, level, SequenceScript(seqOf(rep.winner), true), kGraceSeconds);
      noteErrors(r);
      if (r.outcome != PlayOutcome::Won)
        rep.error = std::string("the winning script replays as ") + PlayOutcomeName(r.outcome);
    } else {
      rep.error = "no winning sequence within " + std::to_string(rep.tried) + " sequences";
    }
    if (rep.error.empty() && rep.failing.empty()) rep.error = "every sequence wins: the board is no puzzle";
  } catch (const std::exception& e) {
    rep.error = e.what();
  }
  // Logged errors fail a board that would otherwise pass, but do not hide an earlier and more
  // direct cause.
  if (rep.error.empty() && !rep.gameErrors.empty()) rep.error = "the game logged errors";
  rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return rep;
}

// Level 3 gives solutions/level03.jsonl for the winner and solutions/level03.fail.jsonl for the
// failing sequence.
std::string SolutionPath(const std::string& contentDir, int level, bool winning) {
  return (fs::path(contentDir) / "solutions" / (LevelName(level) + (winning ? ".jsonl" : ".fail.jsonl"))).string();
}

// Levels are numbered from 1 without gaps, as the count stops at the first missing file: with
// level01, level02 and level04 it is 2.
int CountLevels(const std::string& contentDir) {
  int n = 0;
  while (fs::exists(fs::path(contentDir) / "levels" / (LevelName(n + 1) + ".json"))) ++n;
  return n;
}

// Replays the winner first, then the failing script. A missing script throws and becomes the
// report's error, and the outcomes not reached by then keep their defaults.
CheckReport CheckBoard(const std::string& contentDir, int level) {
  CheckReport rep;
  rep.level = level;
  try {
    PlayResult win = PlayFromRestart(contentDir, level, ReadScriptLines(SolutionPath(contentDir, level, true)), kGraceSeconds);
    rep.winOutcome = PlayOutcomeName(win.outcome);
    rep.winReplays = win.outcome == PlayOutcome::Won;
    PlayResult fail =
        PlayFromRestart(contentDir, level, ReadScriptLines(SolutionPath(contentDir, level, false)), kGraceSeconds);
    rep.failOutcome = PlayOutcomeName(fail.outcome);
    // Any outcome but a win will do: the failing sequence need not fail in the way it did when it
    // was found.
    rep.failStillFails = fail.outcome != PlayOutcome::Won;
    rep.gameErrors = win.errors;
    rep.gameErrors.insert(rep.gameErrors.end(), fail.errors.begin(), fail.errors.end());
  } catch (const std::exception& e) {
    rep.error = e.what();
  }
  return rep;
}

// Joins the stored winners into one playthrough of all levels, so their files must be written
// before this is called. Each of them ends on its level's completion, and the lines added here
// lead from there to the next board.
std::vector<std::string> ChainScript(const std::string& contentDir, int levels) {
  std::vector<std::string> out;
  // Play releases the menu rope: the ball set falls through the menu pipes into board 1 and
  // the menu's ball counter slides the camera down after them.
  out.push_back(line({{"do", "wait_for"}, {"type", "analytics"}, {"name", "level_start_1.1.1"}, {"timeout", 5}}));
  out.push_back(line({{"do", "press"}, {"target", "Canvas/MenuPanel/PlayButton"}}));
  for (int n = 1; n <= levels; ++n) {
    for (auto& l : ReadScriptLines(SolutionPath(contentDir, n, true))) out.push_back(l);
    // The complete panel's buttons come in 2.35 s after it shows (0.85 s after the
    // interstitial); at 10, 20 and 30 completed levels the reward set comes in over it, its
    // buttons 2.35 s later still. The pointer held off the board marks that time.
    const bool reward = n == 10 || n == 20 || n == 30;
    out.push_back(line({{"do", "wait_for"}, {"type", "ads"}, {"name", "ShowInterstitial"}, {"timeout", 10}}));
    // At 60 frames a second, 60 frames are 1 s, just past the 0.85 s of the plain panel, and 200
    // frames are 3.33 s, just past 0.85 + 2.35 = 3.2 s with a reward. Slower panels need a longer
    // hold, or the press below comes before the button.
    out.push_back(line({{"do", "hold"}, {"world", {100, 100}}, {"frames", reward ? 200 : 60}}));
    out.push_back(line({{"do", "press"},
                        {"target", reward ? "Canvas/LevelCompletedPanel/Reward" + std::to_string(n) +
                                                "/Panel/Buttons/NextButton"
                                          : std::string("Canvas/LevelCompletedPanel/Panel/Buttons/NextButton")}}));
  }
  // Back on level 1: its balls have poured in from the last board.
  out.push_back(line(waitUntil("started", 40)));
  out.push_back(line({{"do", "dump"}}));
  return out;
}

// Runs work(i) in a forked child for each index, at most jobs at a time, and returns the results
// in index order whichever child ends first. What work changes in memory is lost with its child;
// only the JSON object it returns comes back. jobs must be at least 1, or no child is started.
std::vector<json> RunInProcesses(size_t count, int jobs, const std::function<json(size_t)>& work,
                                 const std::function<std::string(size_t)>& name,
                                 const std::function<json(size_t, int)>& missing) {
  std::vector<json> results(count);
  std::map<pid_t, size_t> running;
  size_t next = 0, finished = 0;
  auto resultFile = [&](size_t i) {
    return (fs::path(SolveScratchDir()) / ("result-" + std::to_string(i) + ".json")).string();
  };
  // A child inherits text still waiting in the buffer and would print it again at its own flush.
  std::fflush(stdout);
  while (finished < count) {
    while (next < count && static_cast<int>(running.size()) < jobs) {
      size_t i = next++;
      pid_t pid = fork();
      if (pid < 0) throw std::runtime_error("cannot start a solver process");
      if (pid == 0) {
        int code = 0;
        try {
          json r = work(i);
          std::ofstream out(resultFile(i));
          out << r.dump();
          out.close();
          // A full disk must not pass for a process that ended without a word.
          if (!out) throw std::runtime_error("cannot write its result to " + resultFile(i));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s: %s\n", name(i).c_str(), e.what());
          code = 1;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the exit handlers and static destructors inherited from the parent, which
        // would otherwise clean up things the parent still uses. It also skips the stdio flush,
        // hence the two calls above.
        _exit(code);
      }
      running[pid] = i;
    }
    int status = 0;
    pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    auto it = running.find(pid);
    // waitpid(-1) takes any child of this process, including one that was not started here.
    if (it == running.end()) continue;
    size_t i = it->second;
    running.erase(it);
    ++finished;
    json r;
    {
      std::ifstream in(resultFile(i));
      r = json::parse(in, nullptr, false);
    }
    std::error_code ignored;
    fs::remove(resultFile(i), ignored);  // a later run's lost result must not read this one
    // A result must be a JSON object. Anything else, such as no file or half a file, is replaced
    // by the caller's record for a lost result.
    results[i] = (r.is_discarded() || !r.is_object()) ? missing(i, status) : r;
  }
  return results;
}

// The threads draw indices from one atomic counter, so a slow item holds up only its own thread.
// Each index goes to a single thread and the vector has its full size beforehand, so the writes
// need no lock.
std::vector<json> RunOnThreads(size_t count, int jobs, const std::function<json(size_t)>& work,
                               const std::function<json(size_t, const std::string&)>& failed) {
  std::vector<json> results(count);
  std::atomic<size_t> next{0};
  auto take = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        results[i] = work(i);
      } catch (const std::exception& e) {
        // An exception that left a thread's function would end the whole program, so it becomes
        // that item's result.
        results[i] = failed(i, e.what());
      }
    }
  };
  std::fflush(stdout);
  std::vector<std::thread> pool;
  // Never more threads than items and at least one job: 3 items with 8 jobs get 3 threads, and 0
  // jobs count as 1.
  const size_t threads = std::min(count, static_cast<size_t>(std::max(1, jobs)));
  for (size_t t = 0; t < threads; ++t) pool.emplace_back(take);
  for (auto& t : pool) t.join();
  return results;
}

// ---- the command ----

namespace {

// The levels' jobs on a pool of threads; a board whose job failed says which it was.
std::vector<json> runOnThreads(const std::vector<int>& levels, int jobs, const std::function<json(int)>& work) {
  return RunOnThreads(
      levels.size(), jobs, [&](size_t i) { return work(levels[i]); },
      [&](size_t i, const std::string& why) {
        // The "crashed" key stands in place of the normal fields, so a reader has to test for it
        // before any other.
        return json{{"crashed", "the solver stopped on " + LevelName(levels[i]) + " without a result: " + why}};
      });
}

// The same in a process of its own for each board: the search plays every try in a fork of
// the board's game, and a fork copies (and then write-protects) the memory of every game in
// the process, so beside other games on threads the search takes about twice as long.
std::vector<json> runInProcesses(const std::vector<int>& levels, int jobs, const std::function<json(int)>& work) {
  return RunInProcesses(
      levels.size(), jobs, [&](size_t i) { return work(levels[i]); }, [&](size_t i) { return LevelName(levels[i]); },
      [&](size_t i, int status) {
        // The status is waitpid's raw value, not the exit code: on Linux a child that exits with 1
        // shows as 256.
        return json{{"crashed", "the solver process for " + LevelName(levels[i]) + " ended without a result (status " +
                                    std::to_string(status) + ")"}};
      });
}

// Cuts to w bytes with the dots included: for 34 it keeps 31 and adds "...". w must be at least 3,
// as w - 3 is unsigned.
std::string fit(const std::string& s, size_t w) { return s.size() <= w ? s : s.substr(0, w - 3) + "..."; }

}  // namespace

// Returns 0 only when everything asked for has passed, and 1 otherwise, so that a calling script
// can rely on it.
int RunSolveCommand(const SolveOptions& options) {
  // Set before any mode starts, as all games of the command share the frame length; 0 keeps the
  // default.
  if (options.frameDt > 0) BoardRun::SetFrameDt(options.frameDt);
  if (options.report) {
    ReportSettings r;
    r.contentDir = options.contentDir;
    r.levels = options.levels;
    if (options.level > 0) r.levels.push_back(options.level);
    r.seeds = options.seeds;
    r.jobs = options.jobs;
    r.sample = options.sample;
    r.jsonPath = options.jsonPath;
    r.fromPath = options.fromPath;
    // The ciRules option switches the rule check on by itself.
    r.checkRules = options.checkRules || options.ciRules;
    r.ciRules = options.ciRules;
    r.solutionsOnly = options.solutionsOnly;
    return RunReport(r);
  }
  SolveScratchDir();  // made before any fork, removed by this process alone
  Log::SetQuiet(true);
  const std::string& dir = options.contentDir;
  int count = CountLevels(dir);
  if (count == 0) {
    std::fprintf(stderr, "pinflow solve: no level boards under %s/levels\n", dir.c_str());
    return 1;
  }
  if (options.level > count) {
    std::fprintf(stderr, "pinflow solve: there is no level %d (the content has %d)\n", options.level, count);
    return 1;
  }
  std::vector<int> levels;
  if (options.level > 0) levels.push_back(options.level);
  else
    for (int n = 1; n <= count; ++n) levels.push_back(n);
  const int jobs = std::max(1, options.jobs);
  auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  std::printf("pinflow solve: %zu board(s), %d job(s)%s, frames of %.6g s\n", levels.size(), jobs,
              options.check ? ", replaying" : "", BoardRun::FrameDt());

  bool allPassed = true;
  if (options.check) {
    // The line for each board is printed as soon as it is done, in any order; the table below
    // follows the order of the levels.
    auto results = runOnThreads(levels, jobs, [&](int level) {
      CheckReport r = CheckBoard(dir, level);
      std::printf("%s: solution %s, failing sequence %s\n", LevelName(level).c_str(), r.winOutcome.c_str(),
                  r.failOutcome.c_str());
      std::fflush(stdout);
      return json{{"level", level}, {"win", r.winOutcome}, {"fail", r.failOutcome}, {"error", r.error},
                  {"gameErrors", r.gameErrors}, {"passed", r.passed()}};
    });
    std::printf("\n%-8s %-14s %-20s %s\n", "board", "solution", "failing sequence", "result");
    for (auto& r : results) {
      if (r.contains("crashed")) {
        std::printf("%s\n", r["crashed"].get<std::string>().c_str());
        allPassed = false;
        continue;
      }
      bool ok = r["passed"];
      allPassed = allPassed && ok;
      std::string why = r["error"].get<std::string>();
      // A game error is given as the reason only when the check itself has none, and then just the
      // first.
      if (why.empty() && !r["gameErrors"].empty()) why = "game error: " + r["gameErrors"][0].get<std::string>();
      std::printf("%-8s %-14s %-20s %s\n", LevelName(r["level"]).c_str(), r["win"].get<std::string>().c_str(),
                  r["fail"].get<std::string>().c_str(), ok ? "ok" : ("FAIL " + why).c_str());
    }
    std::printf("\n%s in %.1f s\n", allPassed ? "every board replays" : "some boards do not replay", elapsed());
    return allPassed ? 0 : 1;
  }

  auto results = runInProcesses(levels, jobs, [&](int level) {
    // This callback runs in the board's child process, and the flush shows its progress at once
    // even when the output goes to a pipe.
    BoardReport r = SolveBoard(dir, level, options.limits, [](const std::string& s) {
      std::printf("%s\n", s.c_str());
      std::fflush(stdout);
    });
    return r.ToJson();
  });

  std::printf("\n%-8s %4s %6s  %-40s %-34s %6s\n", "board", "pins", "tried", "winning sequence", "a failing one",
              "time");
  for (auto& j : results) {
    if (j.contains("crashed")) {
      std::printf("%s\n", j["crashed"].get<std::string>().c_str());
      allPassed = false;
      continue;
    }
    BoardReport r = BoardReport::FromJson(j);
    std::string fail = r.failing.empty() ? "-" : r.Describe(r.failing) + " (" + r.failingOutcome + ")";
    std::printf("%-8s %4d %6d  %-40s %-34s %5.1fs\n", LevelName(r.level).c_str(), r.pins, r.tried,
                fit(r.solved ? r.Describe(r.winner) : "NONE", 40).c_str(), fit(fail, 34).c_str(), r.seconds);
    if (!r.passed()) {
      allPassed = false;
      std::printf("         FAIL: %s\n", r.error.c_str());
      for (auto& e : r.gameErrors) std::printf("         game error: %s\n", e.c_str());
      // Scripts of an earlier form of the board would only mislead the checks.
      std::error_code ec;
      fs::remove(SolutionPath(dir, r.level, true), ec);
      fs::remove(SolutionPath(dir, r.level, false), ec);
      continue;
    }
    // Turns the indices back into actions through the report's own list; the parent never built
    // the board itself.
    std::vector<SolveAction> win, fails;
    for (int i : r.winner) win.push_back(r.actions[static_cast<size_t>(i)]);
    for (int i : r.failing) fails.push_back(r.actions[static_cast<size_t>(i)]);
    try {
      writeLines(SolutionPath(dir, r.level, true), SequenceScript(win, true));
      writeLines(SolutionPath(dir, r.level, false), SequenceScript(fails, false));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pinflow solve: %s\n", e.what());
      allPassed = false;
    }
  }
  // The playthrough needs a fresh winner for every level, so it is written only after a full run
  // in which all boards passed.
  if (allPassed && options.level == 0) {
    std::string chain = (fs::path(dir) / "solutions" / "all_levels.jsonl").string();
    try {
      writeLines(chain, ChainScript(dir, count));
      std::printf("\nwrote %s\n", chain.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pinflow solve: %s\n", e.what());
      allPassed = false;
    }
  }
  std::printf("\n%s in %.1f s\n", allPassed ? "every board passes" : "some boards do not pass", elapsed());
  return allPassed ? 0 : 1;
}

}  // namespace pf::app
