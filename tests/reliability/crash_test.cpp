// Progress survives SIGKILL. One data directory; each round runs the headless game on it with
// a random script that keeps writing progress (completions, skips, coins, purchases, rewards,
// skin choices) and kills it at a random moment. The next start must find a store that opens
// without being moved aside, passes its quick check, and holds every write the trace
// recorded, and nothing that was not written.
//
// Runs are deterministic, so each round first runs the same script to its end on a copy of
// the directory (at the same path): that reference trace says exactly what the killed run
// had written at any moment. A write reaches the trace when its frame ends, after its commit;
// so the store may be ahead of the killed run's trace by the writes of the one batch that was
// cut short, and by nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "tests/reliability/program.hpp"

using namespace pf;
using namespace pf::reliability;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using State = std::map<std::string, int>;

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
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
  void SetUp() override {
    char tmpl[] = "/tmp/pf_crash_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    data = root / "data";
    Log::SetQuiet(true);
    sink = Log::AddSink([this](LogLevel l, const std::string& t) {
      if (l != LogLevel::Info) logged.push_back(t);
    });
  }
  void TearDown() override {
    Log::RemoveSink(sink);
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root, ec);
    else std::cerr << "crash test files kept in " << root << "\n";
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
    logged.clear();
    auto s = SqliteStore::Open(look.string());
    if (!dynamic_cast<SqliteStore*>(s.get())) problem = "the store did not open on disk";
    for (const auto& l : logged) problem += "\n  logged: " + l;
    for (const auto& e : fs::directory_iterator(look))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) problem += "\n  moved aside";
    auto items = s->List();
    return {items.begin(), items.end()};
  }

  fs::path root, data;
  int sink = 0;
  std::vector<std::string> logged;
};

TEST_F(CrashTest, EveryTracedWriteSurvivesSigkill) {
  const int kills = envInt("PINFLOW_CRASH_KILLS", 200);
  const unsigned seed = static_cast<unsigned>(envInt("PINFLOW_CRASH_SEED", 20240229));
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
  for (; killed < kills && rounds < kills * 2; ++rounds) {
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

    State expect = before;
    for (size_t i = 0; i < traced; ++i) expect[refStore[i]["key"]] = refStore[i]["value"];
    bool matched = after == expect;
    size_t ahead = 0;
    for (size_t i = traced; !matched && i < maybe; ++i) {
      expect[refStore[i]["key"]] = refStore[i]["value"];
      matched = after == expect;
      ahead = i + 1 - traced;
    }
    ASSERT_TRUE(matched) << "store after the kill: " << show(after) << "\ntraced state: " << show(before)
                         << "+ " << traced << " traced writes";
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
