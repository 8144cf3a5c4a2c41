#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "app/prefs_cmd.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/toast.hpp"
#include "engine/platform/trace.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
bool onDisk(const std::shared_ptr<PrefsStore>& s) { return dynamic_cast<SqliteStore*>(s.get()) != nullptr; }

// Everything named prefs.db.corrupt-* in dir.
std::vector<fs::path> movedAside(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class PrefsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Log::SetQuiet(false);
    PlayerPrefs::Use(nullptr);
    Trace::SetSink({});
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, ec);  // some tests take the write bit away
  }
  fs::path db() const { return dir / SqliteStore::kFileName; }
  std::shared_ptr<PrefsStore> open() { return SqliteStore::Open(dir.string()); }

  test::TempDir root{"pf_prefs_"};
  fs::path dir = root / "data";
  test::LogCapture log;  // warnings and errors
};

// The same contract for both stores.
class StoreContract : public PrefsTest, public ::testing::WithParamInterface<bool> {
 protected:
  std::shared_ptr<PrefsStore> make() { return GetParam() ? open() : std::make_shared<MemoryStore>(); }
};

TEST_P(StoreContract, GetHasSetAndList) {
  auto s = make();
  EXPECT_FALSE(s->Has("Coins"));
  EXPECT_EQ(s->Get("Coins"), std::nullopt);
  EXPECT_TRUE(s->Set("Coins", 50));
  EXPECT_TRUE(s->Set("Coins", 0));  // overwrite, and 0 is present, not absent
  EXPECT_TRUE(s->Has("Coins"));
  EXPECT_EQ(s->Get("Coins"), 0);
  EXPECT_TRUE(s->SetMany({{"Z", INT_MIN}, {"A", INT_MAX}, {"m", -1}}));
  EXPECT_EQ(s->List(), (PrefsItems{{"A", INT_MAX}, {"Coins", 0}, {"Z", INT_MIN}, {"m", -1}}));
  EXPECT_FALSE(s->Has("coins"));  // keys are case-sensitive
  EXPECT_TRUE(log.lines.empty());
}
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

TEST_F(PrefsTest, PlayerPrefsUsesTheInstalledStoreAndDefaultsToMemory) {
  PlayerPrefs::SetInt("LevelCompleted", 4);  // nothing installed: a memory store
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 4);

  auto store = std::make_shared<MemoryStore>();
  PlayerPrefs::Use(store);
  EXPECT_FALSE(PlayerPrefs::HasKey("LevelCompleted"));
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("LevelCompleted", 7), 7);
  PlayerPrefs::SetInts({{"Coins", 950}, {"UnlockPinsCounter", 3}});
  EXPECT_EQ(store->List(), (PrefsItems{{"Coins", 950}, {"UnlockPinsCounter", 3}}));
  EXPECT_EQ(PlayerPrefs::GetInt("Coins", 7), 950);

  PlayerPrefs::Use(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
}

TEST_F(PrefsTest, EverySetIntWritesOneTraceRecord) {
  std::vector<nlohmann::json> records;
  Trace::SetSink([&](const std::string& type, nlohmann::json f) {
    f["type"] = type;
    records.push_back(f);
  });
  PlayerPrefs::SetInt("Coins", 50);
  PlayerPrefs::SetInts({{"Coins", -1000}, {"UnlockBallsCounter", 2}});
  ASSERT_EQ(records.size(), 3u);
  // Records of one transaction share its number.
  EXPECT_EQ(records[0], (nlohmann::json{{"type", "store"}, {"key", "Coins"}, {"value", 50}, {"tx", 1}}));
  EXPECT_EQ(records[1], (nlohmann::json{{"type", "store"}, {"key", "Coins"}, {"value", -1000}, {"tx", 2}}));
  EXPECT_EQ(records[2], (nlohmann::json{{"type", "store"}, {"key", "UnlockBallsCounter"}, {"value", 2}, {"tx", 2}}));
}

TEST_F(PrefsTest, ValuesSurviveReopenInAPrivateDirectory) {
  dir = root / "a" / "b" / "pinflow";
  {
    auto s = open();
    ASSERT_TRUE(onDisk(s));
    s->Set("Coins", 1234);
    s->SetMany({{"Coins", 234}, {"UnlockRandomCounter", 1}});
  }
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((root / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  auto s = open();
  EXPECT_EQ(s->List(), (PrefsItems{{"Coins", 234}, {"UnlockRandomCounter", 1}}));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(movedAside(dir).empty());

  // The file stays in WAL mode, which the durability of each commit relies on.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
  sqlite3_finalize(q);
  sqlite3_close(raw);
}

// A process that dies right after SetInt returns leaves an intact store (the commit lives in
// the WAL): the value is there at the next launch and nothing is moved aside.
TEST_F(PrefsTest, KilledProcessKeepsCommittedValues) {
  open()->Set("LevelCompleted", 1);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto s = SqliteStore::Open(dir.string());
    s->Set("LevelCompleted", 2);
    s->SetMany({{"Coins", 300}, {"SelectedBall", 4}});
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(fs::exists(dir / "prefs.db-wal"));

  auto s = open();
  ASSERT_TRUE(onDisk(s));
  EXPECT_EQ(s->List(), (PrefsItems{{"Coins", 300}, {"LevelCompleted", 2}, {"SelectedBall", 4}}));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(movedAside(dir).empty());
}

// Runs in a child process: a file size limit stands in for a full disk.
[[noreturn]] void writeOnFullDisk(const std::string& dir) {

  auto s = SqliteStore::Open(dir);
  PlayerPrefs::Use(s);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{512, 512};  // the fresh WAL cannot grow by even one page
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::vector<std::string> errors;
  Log::AddSink([&](LogLevel l, const std::string& t) {
    if (l == LogLevel::Error) errors.push_back(t);
  });
  PlayerPrefs::SetInts({{"Coins", 50}, {"UnlockPinsCounter", 1}});
  PlayerPrefs::SetInt("LevelCompleted", 3);
  bool ok = errors.size() == 2 && errors[0].find("Coins=50") != std::string::npos &&
            PlayerPrefs::GetInt("Coins") == 50 && PlayerPrefs::HasKey("UnlockPinsCounter") &&
            PlayerPrefs::GetInt("LevelCompleted") == 3 &&
            s->List() == PrefsItems{{"Coins", 50}, {"LevelCompleted", 3}, {"UnlockPinsCounter", 1}};
  ::_exit(ok ? 0 : 1);
}

// A full disk: writes fail, the game keeps the values for the run, nothing throws, and the
// failed transaction leaves the file exactly as it was.
TEST_F(PrefsTest, FailedWritesStayInMemoryAndLeaveTheFileIntact) {
  open()->Set("Coins", 100);
  EXPECT_EXIT(writeOnFullDisk(dir.string()), ::testing::ExitedWithCode(0), "");
  auto s = open();
  ASSERT_TRUE(onDisk(s));
  EXPECT_EQ(s->List(), (PrefsItems{{"Coins", 100}}));
  EXPECT_TRUE(movedAside(dir).empty());
}

// A store with enough rows to span several pages, closed cleanly (everything in the main file).
void makeLargeStore(const std::string& dir) {
  PrefsItems items;
  for (int i = 0; i < 400; ++i) items.emplace_back("key-" + std::string(60, 'x') + std::to_string(i), i);
  SqliteStore::Open(dir)->SetMany(items);
}
void rawSql(const fs::path& file, const char* sql) {
  sqlite3* raw = nullptr;
  sqlite3_open(file.c_str(), &raw);
  sqlite3_exec(raw, sql, nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

struct CorruptCase {
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& db)> make;
};

class CorruptFile : public PrefsTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFile, IsMovedAsideKeptAndReplacedByAFreshStore) {
  fs::create_directories(dir);
  GetParam().make(dir, db());
  std::string original = readFile(db());
  std::string wal = fs::exists(dir / "prefs.db-wal") ? readFile(dir / "prefs.db-wal") : "";

  auto s = open();
  ASSERT_TRUE(onDisk(s));
  // What a damaged page left readable is kept, and only rows as they were written.
  for (const auto& [k, v] : s->List()) EXPECT_EQ(k, "key-" + std::string(60, 'x') + std::to_string(v));
  auto moved = movedAside(dir);
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(std::regex_match(moved[0].filename().string(), std::regex(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z)")))
      << moved[0];
  EXPECT_TRUE(readFile(moved[0]) == original) << "the moved file is not the original";
  if (!wal.empty()) {
    EXPECT_TRUE(readFile(moved[0].string() + "-wal") == wal) << "the moved WAL is not the original";
  }
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(db().string()), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find(moved[0].string()), std::string::npos) << log.lines[0];

  // The fresh store is a real one.
  s->Set("Coins", 5);
  auto kept = s->List();
  s.reset();
  EXPECT_EQ(open()->List(), kept);
  EXPECT_EQ(log.lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptFile,
    ::testing::Values(
        CorruptCase{"GarbageWithItsWal",
                    [](const fs::path& dir, const fs::path& db) {
                      writeFile(db, std::string(3000, '\x5a') + "not a database");
                      writeFile(dir / "prefs.db-wal", "left-over log");
                    }},
        CorruptCase{"EmptyFile", [](const fs::path&, const fs::path& db) { writeFile(db, ""); }},
        // SQLite would take a file shorter than a page for a new database and write over it.
        CorruptCase{"OneByte", [](const fs::path&, const fs::path& db) { writeFile(db, "S"); }},
        // A valid header over a schema SQLite cannot read ("unsupported file format").
        CorruptCase{"UnsupportedSchemaFormat",
                    [](const fs::path& dir, const fs::path& db) {
                      makeLargeStore(dir.string());
                      std::string bytes = readFile(db);
                      bytes[47] = 9;  // schema format number 9
                      writeFile(db, bytes);
                    }},
        CorruptCase{"TruncatedDatabase",
                    [](const fs::path& dir, const fs::path& db) {
                      makeLargeStore(dir.string());
                      fs::resize_file(db, fs::file_size(db) / 2);
                    }},
        CorruptCase{"ZeroedPage",
                    [](const fs::path& dir, const fs::path& db) {
                      makeLargeStore(dir.string());
                      std::string bytes = readFile(db);
                      size_t page = 4096, pages = bytes.size() / page;
                      std::fill_n(bytes.begin() + (pages / 2) * page, page, '\0');
                      writeFile(db, bytes);
                    }},
        CorruptCase{"ForeignDatabase",
                    [](const fs::path&, const fs::path& db) { rawSql(db, "CREATE TABLE scores(name TEXT);"); }},
        CorruptCase{"WrongTableShape",
                    [](const fs::path&, const fs::path& db) {
                      rawSql(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);");
                    }},
        CorruptCase{"ValueBeyond32Bits",
                    [](const fs::path& dir, const fs::path& db) {
                      SqliteStore::Open(dir.string())->Set("Coins", 1);
                      rawSql(db, "UPDATE prefs SET value = 1 << 40;");
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage the quick check misses, or that SQLite reads past: the file is moved aside and the
// rows that are still intact come back in the fresh store.
void flipInIndex(const fs::path& db, const std::string& key) {
  sqlite3* raw = nullptr;
  sqlite3_open(db.c_str(), &raw);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_schema WHERE type = 'index'", -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  size_t page = static_cast<size_t>(sqlite3_column_int(q, 0));
  sqlite3_finalize(q);
  sqlite3_close(raw);
  std::string bytes = readFile(db);
  size_t at = bytes.find(key, (page - 1) * 4096);
  ASSERT_LT(at, page * 4096);
  bytes[at + key.size() - 1] ^= 1;
  writeFile(db, bytes);
}

struct RecoverCase {
  const char* name;
  std::function<void(const fs::path& db)> damage;
  const char* found;  // in the warning
};

class DamagedStore : public PrefsTest, public ::testing::WithParamInterface<RecoverCase> {};

TEST_P(DamagedStore, IsMovedAsideAndItsIntactRowsKept) {
  open()->SetMany({{"Coins", 1234}, {"LevelCompleted", 7}, {"SelectedBall", 3}});  // closed: all in prefs.db
  ASSERT_FALSE(fs::exists(dir / "prefs.db-wal"));
  GetParam().damage(db());
  std::string damaged = readFile(db());

  auto s = open();
  ASSERT_TRUE(onDisk(s));
  EXPECT_EQ(s->List(), (PrefsItems{{"Coins", 1234}, {"LevelCompleted", 7}, {"SelectedBall", 3}}));
  EXPECT_EQ(s->Get("Coins"), 1234);
  auto moved = movedAside(dir);
  ASSERT_FALSE(moved.empty());
  EXPECT_TRUE(readFile(moved[0]) == damaged);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(GetParam().found), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("the 3 values that could still be read"), std::string::npos) << log.lines[0];

  // A reward now adds to the player's coins, and the key stays one row.
  PrefsItems written;
  s->Update({"Coins"}, [](const PrefsValues& v) { return PrefsItems{{"Coins", v.at("Coins") + 500}}; }, written);
  s.reset();
  EXPECT_EQ(open()->List(), (PrefsItems{{"Coins", 1734}, {"LevelCompleted", 7}, {"SelectedBall", 3}}));
  EXPECT_EQ(log.lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(
        RecoverCase{"KeyIndexFlipped", [](const fs::path& db) { flipInIndex(db, "Coins"); }, "integrity_check"},
        // The index missed "Coins" and a reward added a second row of 500 over the player's 1234.
        RecoverCase{"SecondRowOfAKey",
                    [](const fs::path& db) {
                      flipInIndex(db, "Coins");
                      rawSql(db, "INSERT INTO prefs(key, value) VALUES('Coins', 500)");
                    },
                    "integrity_check"},
        RecoverCase{"LastBytesMissing", [](const fs::path& db) { fs::resize_file(db, fs::file_size(db) - 3); },
                    "not a whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

// A side file that is not a file is moved out of the way; the store itself is healthy and stays.
class StraySideFile : public PrefsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StraySideFile, IsMovedAsideAndTheStoreKept) {
  open()->Set("Coins", 1234);
  fs::create_directories(dir / (std::string("prefs.db") + GetParam()));
  auto s = open();
  ASSERT_TRUE(onDisk(s));
  EXPECT_EQ(s->Get("Coins"), 1234);
  EXPECT_TRUE(s->Set("Coins", 1300));
  EXPECT_TRUE(s->Saving());
  EXPECT_TRUE(movedAside(dir).empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find(".stray-"), std::string::npos) << log.lines[0];
  s.reset();
  EXPECT_EQ(open()->Get("Coins"), 1300);
}
INSTANTIATE_TEST_SUITE_P(Cases, StraySideFile, ::testing::Values("-journal", "-wal", "-shm"),
                         [](const auto& info) { return std::string(info.param + 1); });

// While another process holds the write lock, writes do not wait for it: the game goes on with
// the new values, which are stored once the lock is free, a change on the values stored by then.
TEST_F(PrefsTest, WritesWaitingForAnotherProcessDoNotStallAndAreStoredLater) {
  auto s = open();
  s->Set("Coins", 100);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE prefs SET value = 200 WHERE key = 'Coins'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  PlayerPrefs::Use(s);
  PlayerPrefs::AddInts({{"Coins", 50}});
  PlayerPrefs::SetInt("SelectedBall", 4);
  EXPECT_EQ(PlayerPrefs::GetInt("Coins"), 150);  // from the last value seen
  EXPECT_TRUE(s->Saving());
  PlayerPrefs::Retry();  // still locked
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  PlayerPrefs::Retry();
  PlayerPrefs::Use(nullptr);
  s.reset();
  // The other process's 200 and the game's 50 both count.
  EXPECT_EQ(open()->List(), (PrefsItems{{"Coins", 250}, {"SelectedBall", 4}}));
  ASSERT_EQ(log.lines.size(), 1u) << log.lines.back();
  EXPECT_NE(log.lines[0].find("another process"), std::string::npos) << log.lines[0];
}

// Two processes earning on one store lose nothing: each change reads and writes in one
// transaction.
TEST_F(PrefsTest, ChangesFromTwoProcessesAllCount) {
  open()->Set("Coins", 0);
  std::vector<pid_t> kids;
  for (int k = 0; k < 2; ++k) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Log::SetQuiet(true);
      PlayerPrefs::Use(SqliteStore::Open(dir.string()));
      for (int i = 0; i < 100; ++i) PlayerPrefs::AddInts({{"Coins", 500}});
      PlayerPrefs::Use(nullptr);  // saves what waited for the other
      ::_exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(open()->Get("Coins"), 100000);
}

TEST_F(PrefsTest, AnUnusableDirectoryFallsBackToMemory) {
  writeFile(root / "file", "x");
  dir = root / "file" / "pinflow";  // cannot be created: a parent is a file
  auto s = open();
  EXPECT_FALSE(onDisk(s));
  EXPECT_TRUE(s->Set("Coins", 9));
  EXPECT_EQ(s->Get("Coins"), 9);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("memory"), std::string::npos) << log.lines[0];
  // The player is told, once.
  Toast::Reset();
  PlayerPrefs::Use(s);
  PlayerPrefs::SetInt("Coins", 10);
  EXPECT_EQ(Toast::Current(), PlayerPrefs::kCannotSave);
  EXPECT_EQ(Toast::Pending(), 0u);
  Toast::Reset();
}

TEST_F(PrefsTest, AReadOnlyDirectoryFallsBackToMemoryAndKeepsTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  open()->Set("Coins", 70);
  std::string before = readFile(db());
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  auto s = open();
  EXPECT_FALSE(onDisk(s));
  s->Set("Coins", 1);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("read-only"), std::string::npos) << log.lines[0];
  EXPECT_EQ(readFile(db()), before);
  EXPECT_TRUE(movedAside(dir).empty());
}

TEST_F(PrefsTest, PrefsCommand) {
  auto game = open();  // the game may be running meanwhile
  struct Step {
    std::vector<std::string> args;
    int code;
    std::string out, errHas;
  };
  const Step steps[] = {
      {{"set", "Coins", "2500"}, 0, "", ""},
      {{"set", "LevelCompleted", "-2147483648"}, 0, "", ""},
      {{"get", "Coins"}, 0, "2500\n", ""},
      {{"list"}, 0, "Coins=2500\nLevelCompleted=-2147483648\n", ""},
      {{"get", "SelectedBall"}, 1, "", "SelectedBall"},
      {{"set", "Coins", "2147483648"}, 2, "", "32-bit integer"},
      {{"set", "Coins", "12abc"}, 2, "", "32-bit integer"},
      {{"set", "Coins", ""}, 2, "", "32-bit integer"},
      {{"set", "Coins", "1.5"}, 2, "", "32-bit integer"},
      {{"set", "Coins"}, 2, "", "usage"},
      {{"get"}, 2, "", "usage"},
      {{"list", "extra"}, 2, "", "usage"},
      {{"delete", "Coins"}, 2, "", "usage"},
      {{}, 2, "", "usage"},
      {{"get", "Coins"}, 0, "2500\n", ""},  // no bad set changed it
  };
  for (const auto& step : steps) {
    std::ostringstream out, err;
    std::string line;
    for (const auto& a : step.args) line += a + " ";
    EXPECT_EQ(app::RunPrefsCommand(step.args, dir.string(), out, err), step.code) << line;
    EXPECT_EQ(out.str(), step.out) << line;
    EXPECT_NE(err.str().find(step.errHas), std::string::npos) << line << ": " << err.str();
  }
  EXPECT_EQ(game->Get("Coins"), 2500);

  std::ostringstream out, err;
  EXPECT_EQ(app::RunPrefsCommand({"list"}, (root / "nope" / "x").string(), out, err), 0);
  EXPECT_EQ(out.str(), "");
  writeFile(root / "file", "x");
  EXPECT_EQ(app::RunPrefsCommand({"set", "Coins", "1"}, (root / "file" / "d").string(), out, err), 1);
  EXPECT_NE(err.str().find("cannot use the store"), std::string::npos) << err.str();
}

}  // namespace
