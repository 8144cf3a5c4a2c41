// Progress survives SIGKILL. One data directory; each round runs the headless game on it with
// a random script that keeps writing progress (completions, skips, coins, purchases, rewards,
// skin choices) and kills it at a random moment. The next start must find a store that opens
// without being moved aside, passes its quick check, and holds every write the trace
// recorded, and nothing that was not written.
//
// Runs are deterministic, so each round first runs the same script to its end on a copy of
// the directory (at the same path): that reference trace says exactly what the killed run
// had written at any moment. A write reaches the trace when its frame ends, after its commit;
// so the store may be ahead of the killed run's trace by the transactions of the frames that
// were cut short, and by nothing else. It always holds whole transactions: the records of one
// share its "tx" number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "tests/reliability/program.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
using namespace pf::reliability;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using State = std::map<std::string, int>;

// Whether `after` is `before` plus the first k whole transactions of the reference run's store
// records, for some k from the last one the killed run's trace shows (`traced` records) up to
// `upTo` records. Sets `ahead` to the records it is beyond the trace.
bool isWholeTransactions(const State& before, const std::vector<json>& refStore, size_t traced, size_t upTo,
                         const State& after, size_t& ahead) {
  auto boundary = [&](size_t p) { return p == 0 || p >= refStore.size() || refStore[p]["tx"] != refStore[p - 1]["tx"]; };
  size_t lo = traced;
  while (!boundary(lo)) --lo;  // a trace line may have reached the file before the rest of its transaction
  State expect = before;
  for (size_t i = 0; i < lo; ++i) expect[refStore[i]["key"]] = refStore[i]["value"];
  for (size_t p = lo;; ++p) {
    if (boundary(p) && after == expect) {
      ahead = p > traced ? p - traced : 0;
      return true;
    }
    if (p >= refStore.size() || (p >= upTo && boundary(p))) return false;
    expect[refStore[p]["key"]] = refStore[p]["value"];
  }
}

std::string show(const State& s) {
  std::string out;
  for (const auto& [k, v] : s) out += k + "=" + std::to_string(v) + " ";
  return out;
}

// A script that writes progress all the time, through the same operations the screens use.
std::string randomScript(std::mt19937& rng) {
  struct Act {
    int weight;
    std::vector<json> lines;
  };
  auto call = [](const char* target, const char* op, int arg = 0) {
    json j{{"do", "call"}, {"target", target}, {"op", op}};
    if (arg) j["arg"] = arg;
    return j;
  };
  std::uniform_int_distribution<int> skin(0, 15), pin(0, 12);
  std::uniform_real_distribution<double> x(-9, 9), y(-55, -20), gap(0.02, 0.12);
  std::vector<Act> acts = {
      {4, {call("GameManager", "GetFreeCoinsAdFinished")}},
      {3, {call("GameManager", "SkipLevel")}},
      {2, {call("GameManager", "LevelComplete")}},
      {2, {call("GameManager", "DoubleCoinsADFinished")}},
      {1, {call("GameManager", "NextLevelButton")}},
      {1, {call("GameManager", "RestartLevel")}},
      {1, {call("GameManager", "GoToHome")}},
      {3, {call("GUI_Shop", "UnlockRandomPinHead")}},
      {3, {call("GUI_Shop", "UnlockRandomBall")}},
      {2, {call("GUI_Shop", "UnlockRandomSpecial")}},
      {2, {call("GUI_Shop", "SelectBall", 1 + skin(rng))}},
      {2, {call("GUI_Shop", "SelectPin", 1 + pin(rng))}},
      {2, {json{{"do", "ad"}, {"action", "earn"}}}},
      {2, {json{{"do", "tap"}, {"world", {x(rng), y(rng)}}}}},
      {1, {json{{"do", "pause_app"}}, json{{"do", "resume_app"}}}},
  };
  std::vector<int> weights;
  for (auto& a : acts) weights.push_back(a.weight);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::ostringstream out;
  double t = 0.05;
  for (int i = 0; i < 40; ++i) {
    bool first = true;
    for (json line : acts[pick(rng)].lines) {
      if (first) line["at"] = std::round(t * 1000) / 1000;
      first = false;
      out << line.dump() << "\n";
    }
    t += gap(rng);
  }
  out << json{{"do", "quit"}}.dump() << "\n";
  return out.str();
}

class CrashTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!HasFailure()) return;
    root.Keep();
    std::cerr << "crash test files kept in " << root.path() << "\n";
  }

  std::vector<std::string> args(const fs::path& script, const fs::path& trace, int seed) const {
    return {"--headless", "--seed", std::to_string(seed), "--hour", "12", "--data-dir", data.string(),
            "--script", script.string(), "--trace", trace.string(), "--max-seconds", "30"};
  }

  // Opens a copy of the directory as the next start would, leaving the original exactly as
  // the kill left it for the next round.
  State storeAfterKill(std::string& problem) {
    fs::path look = root / "look";
    fs::remove_all(look);
    fs::create_directories(look);
    if (fs::exists(data))
      for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("prefs.db", 0) == 0) fs::copy_file(e.path(), look / e.path().filename());
    log.lines.clear();
    auto s = SqliteStore::Open(look.string());
    if (!dynamic_cast<SqliteStore*>(s.get())) problem = "the store did not open on disk";
    for (const auto& l : log.lines) problem += "\n  logged: " + l;
    for (const auto& e : fs::directory_iterator(look))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) problem += "\n  moved aside";
    auto items = s->List();
    return {items.begin(), items.end()};
  }

  test::TempDir root{"pf_crash_"};
  fs::path data = root / "data";
  test::LogCapture log;
};

TEST_F(CrashTest, EveryTracedWriteSurvivesSigkill) {
  const int kills = EnvInt("PINFLOW_CRASH_KILLS", 200);
  const unsigned seed = static_cast<unsigned>(EnvInt("PINFLOW_CRASH_SEED", 20240229));
  std::mt19937 rng(seed);
  fs::create_directories(data);
  // How long the program takes to load before the first frame (a run of one frame).
  double startup = 1e9;
  for (int i = 0; i < 3; ++i) {
    Exit e = RunProgram({"--headless", "--hour", "12", "--data-dir", (root / "warm").string(), "--max-seconds", "0.01"},
                        root / "warm.log");
    ASSERT_EQ(e.code, 0) << ReadText(root / "warm.log");
    startup = std::min(startup, e.seconds);
  }
  State before;  // the store as the round starts
  int killed = 0, rounds = 0, midWrites = 0, aheadOfTrace = 0;
  // A run can finish before its kill when the machine is busier for the reference than for
  // the run; allow for that rather than fail a test whose subject is the store.
  for (; killed < kills && rounds < kills * 3; ++rounds) {
    SCOPED_TRACE("round " + std::to_string(rounds) + " (PINFLOW_CRASH_SEED=" + std::to_string(seed) + ")");
    fs::path script = root / "script.jsonl", refTrace = root / "ref.jsonl", trace = root / "run.jsonl";
    std::ofstream(script) << randomScript(rng);

    // The reference: the same run, uncut, from the same files at the same path.
    fs::path saved = root / "saved";
    fs::remove_all(saved);
    fs::copy(data, saved, fs::copy_options::recursive);
    Exit ref = RunProgram(args(script, refTrace, rounds), root / "ref.log");
    ASSERT_EQ(ref.code, 0) << ReadText(root / "ref.log");
    fs::remove_all(data);
    fs::rename(saved, data);
    auto refRecords = ReadTrace(refTrace);
    auto refStore = StoreRecords(refRecords);

    fs::remove(trace);  // a run killed before it opens its trace must not show the last one
    // Most kills land among the writes, some in the start-up (opening the store, recovery).
    double ready = std::min(startup, 0.9 * ref.seconds);
    std::uniform_real_distribution<double> inStartup(0, ready), inPlay(ready, ref.seconds);
    double killAt = std::bernoulli_distribution(0.2)(rng) ? inStartup(rng) : inPlay(rng);
    Exit run = RunProgram(args(script, trace, rounds), root / "run.log", killAt);
    if (run.killed) ++killed;
    else
      ASSERT_EQ(run.code, 0) << ReadText(root / "run.log");

    // What the killed run traced is the start of the reference, record for record.
    auto records = ReadTrace(trace);
    ASSERT_LE(records.size(), refRecords.size());
    for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i], refRecords[i]) << "record " << i;

    // Writes the store may hold beyond the trace: those of the batch that was cut short. The
    // trace is flushed after each frame; script actions run between frames and are stamped
    // with the frame before them, so one batch holds records of frames N and N + 1.
    size_t traced = StoreRecords(records).size(), maybe = traced;
    if (records.size() < refRecords.size()) {
      int cutFrame = refRecords[records.size()]["frame"];
      while (maybe < refStore.size() && refStore[maybe]["frame"] <= cutFrame + 1) ++maybe;
    }
    std::string problem;
    State after = storeAfterKill(problem);
    ASSERT_TRUE(problem.empty()) << problem;

    size_t ahead = 0;
    ASSERT_TRUE(isWholeTransactions(before, refStore, traced, maybe, after, ahead))
        << "store after the kill: " << show(after) << "\ntraced state: " << show(before) << "+ " << traced
        << " traced writes";
    if (run.killed && traced > 0 && traced < refStore.size()) ++midWrites;
    if (ahead) ++aheadOfTrace;
    before = after;
  }
  EXPECT_EQ(killed, kills) << "too many runs ended before their kill";
  // Many kills must land while progress is being written, or the test proves little. How
  // many do depends on how busy the machine is (a quiet one lands about half of them there).
  EXPECT_GE(midWrites, kills / 10);
  std::cout << killed << " kills in " << rounds << " rounds; " << midWrites << " between writes, " << aheadOfTrace
            << " with the store ahead of the trace; final store: " << show(before) << "\n";
}

}  // namespace

namespace {

// Kills the program at every single write and sync to the store's files in turn, during a
// run that completes a level, doubles its coins, buys, skips and takes free coins: at each,
// the store holds the run's transactions before the kill whole, and nothing of the one cut.
TEST_F(CrashTest, EveryWriteOfACompletionAndAPurchaseIsAllOrNothing) {
#ifndef PINFLOW_KILL_SHIM
  GTEST_SKIP() << "no write shim in a sanitizer build";
#else
  fs::create_directories(data);
  SqliteStore::Open(data.string())->SetMany({{"Coins", 5000}, {"LevelCompleted", 2}});
  fs::path pristine = root / "pristine", script = root / "script.jsonl";
  fs::copy(data, pristine, fs::copy_options::recursive);
  auto call = [](double at, const char* target, const char* op) {
    return json{{"at", at}, {"do", "call"}, {"target", target}, {"op", op}}.dump() + "\n";
  };
  std::ofstream(script) << call(0.2, "GameManager", "LevelComplete") << call(2.6, "GameManager", "DoubleCoinsADFinished")
                        << call(2.8, "GUI_Shop", "UnlockRandomBall") << call(3.0, "GameManager", "SkipLevel")
                        << call(3.2, "GameManager", "GetFreeCoinsAdFinished") << json{{"at", 3.4}, {"do", "quit"}}.dump()
                        << "\n";
  const std::string shim = std::string("LD_PRELOAD=") + PINFLOW_KILL_SHIM;
  auto restore = [&] {
    fs::remove_all(data);
    fs::copy(pristine, data, fs::copy_options::recursive);
  };

  fs::path refTrace = root / "ref.jsonl", counted = root / "writes.txt";
  Exit ref = RunProgram(args(script, refTrace, 1), root / "ref.log", -1, {shim, "PINFLOW_WRITE_COUNT=" + counted.string()});
  ASSERT_EQ(ref.code, 0) << ReadText(root / "ref.log");
  auto refStore = StoreRecords(ReadTrace(refTrace));
  int writes = std::stoi(ReadText(counted));
  // The completion pays and counts in one transaction; the purchase takes and unlocks in one.
  std::map<int, std::set<std::string>> keysOfTx;
  for (const auto& r : refStore) keysOfTx[r["tx"]].insert(r["key"]);
  bool completion = false, purchase = false;
  for (const auto& [tx, keys] : keysOfTx) {
    completion = completion || keys == std::set<std::string>{"Coins", "LevelCompleted"};
    purchase = purchase || keys == std::set<std::string>{"Coins", "UnlockBallsCounter"};
  }
  ASSERT_TRUE(completion && purchase) << refStore.size() << " store records";
  ASSERT_GT(writes, 10);

  State before = {{"Coins", 5000}, {"LevelCompleted", 2}};
  std::set<size_t> seen;  // how many transactions were whole at the kill, over all kills
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(writes));
    restore();
    fs::path trace = root / "run.jsonl";
    fs::remove(trace);
    Exit run = RunProgram(args(script, trace, 1), root / "run.log", -1, {shim, "PINFLOW_KILL_AT_WRITE=" + std::to_string(at)});
    ASSERT_EQ(run.code, 128 + SIGKILL) << "exit " << run.code << "\n" << ReadText(root / "run.log");
    size_t traced = StoreRecords(ReadTrace(trace)).size(), ahead = 0;
    std::string problem;
    State after = storeAfterKill(problem);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_TRUE(isWholeTransactions(before, refStore, traced, refStore.size(), after, ahead))
        << "store after the kill: " << show(after);
    seen.insert(traced + ahead);
  }
  // The kills fell before, between and after the transactions, not all in one place.
  EXPECT_GE(seen.size(), keysOfTx.size()) << writes << " writes";
  std::cout << writes << " writes killed at; the store stood at " << seen.size() << " different transactions\n";
#endif
}

}  // namespace
