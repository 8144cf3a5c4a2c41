// One game per data directory, and what a game that is closed has earned.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs/data_dir_lock.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "tests/reliability/program.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
using namespace pf::reliability;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

class OneGame : public ::testing::Test {
 protected:
  Exit run(const std::string& script, const fs::path& trace) {
    std::ofstream(root / "script.jsonl") << script;
    return RunProgram({"--headless", "--hour", "12", "--data-dir", data.string(), "--script",
                       (root / "script.jsonl").string(), "--trace", trace.string(), "--max-seconds", "20"},
                      root / "run.log");
  }
  test::TempDir root{"pf_onegame_"};
  fs::path data = root / "data";
};

// A second game on the same progress would lose the first one's coins: it ends at once, says
// why, and leaves the store and the trace file alone.
TEST_F(OneGame, ASecondGameOnTheSameDataDirectoryIsRefused) {
  std::unique_ptr<DataDirLock> held;
  std::string error;
  ASSERT_EQ(DataDirLock::Acquire(data.string(), held, error), DataDirLock::Result::Held) << error;
  std::ofstream(root / "trace.jsonl") << "kept\n";
  Exit e = run(json{{"at", 0.1}, {"do", "quit"}}.dump() + "\n", root / "trace.jsonl");
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(ReadText(root / "run.log").find("another Pinflow is already running on " + data.string()),
            std::string::npos)
      << ReadText(root / "run.log");
  EXPECT_EQ(ReadText(root / "trace.jsonl"), "kept\n");
  EXPECT_FALSE(fs::exists(data / "prefs.db"));

  held.reset();  // the first game ends: the next one starts
  EXPECT_EQ(run(json{{"at", 0.1}, {"do", "quit"}}.dump() + "\n", root / "trace.jsonl").code, 0)
      << ReadText(root / "run.log");
}

// Closing the game after a completion was shown and before it was stored (the panel comes
// 2 s later), or after a skip was paid for by an ad and before it was made, keeps it.
TEST_F(OneGame, QuittingKeepsWhatTheOutcomeEarned) {
  struct Case {
    const char* name;
    const char* op;
    size_t recordsOfTx;  // the completion pays and counts together
  };
  for (const Case& c : {Case{"completion", "LevelComplete", 2}, Case{"skip", "SkipLevelAdFinished", 1}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data);
    std::string script = json{{"at", 0.3}, {"do", "call"}, {"target", "GameManager"}, {"op", c.op}}.dump() + "\n" +
                         json{{"at", 0.9}, {"do", "quit"}}.dump() + "\n";
    ASSERT_EQ(run(script, root / "trace.jsonl").code, 0) << ReadText(root / "run.log");
    auto store = SqliteStore::Open(data.string());
    EXPECT_EQ(store->Get("LevelCompleted"), 1);
    // ... and traced before the run's end record.
    auto records = ReadTrace(root / "trace.jsonl");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back()["type"], "end");
    auto writes = StoreRecords(records);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back()["key"], "LevelCompleted");
    EXPECT_EQ(writes.back()["value"], 1);
    size_t ofLast = 0;
    for (const auto& w : writes) ofLast += w["tx"] == writes.back()["tx"];
    EXPECT_EQ(ofLast, c.recordsOfTx);
  }
}

}  // namespace
