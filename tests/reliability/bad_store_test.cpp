// The store on disks and directories that cannot be used as usual: read-only places and a
// disk that is full, on a real (private) tmpfs. Each case runs in a child process: the game
// must start, say what it did, and keep every readable store as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "tests/reliability/child.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
using namespace pf::reliability;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

bool onDisk(const std::shared_ptr<PrefsStore>& s) { return dynamic_cast<SqliteStore*>(s.get()) != nullptr; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string describe(const PrefsItems& items) {
  std::string s;
  for (const auto& [k, v] : items) s += k + "=" + std::to_string(v) + " ";
  return s;
}

bool anyMovedAside(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

std::string quickCheck(const fs::path& db) {
  sqlite3* raw = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(raw, "PRAGMA quick_check", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
  }
  sqlite3_close(raw);
  return result;
}

class BadStore : public ::testing::Test {
 protected:
  void makeStore(const PrefsItems& items) {
    auto s = SqliteStore::Open(dir.string());
    ASSERT_TRUE(onDisk(s));
    ASSERT_TRUE(s->SetMany(items));
  }
  void expectPassed(const ChildResult& r) {
    if (!r.ran) GTEST_SKIP() << r.why;
    EXPECT_TRUE(r.passed) << r.why;
  }
  test::TempDir root{"pf_badstore_"};
  fs::path dir = root / "data";
};

// Permissions hold for everyone but root: as root the check runs as nobody.
std::string dropRoot(const fs::path& root, std::string& setup) {
  if (::geteuid() != 0) return "";
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) setup = "cannot become nobody";
  return setup;
}

struct ReadOnlyCase {
  const char* name;
  bool dirWritable;  // else only the file is read-only
};

class ReadOnly : public BadStore, public ::testing::WithParamInterface<ReadOnlyCase> {};

// A store the game may not write: it runs on memory for the session, says so once, and
// leaves the file byte for byte as it was (it is still readable next time).
TEST_P(ReadOnly, RunsOnMemoryAndLeavesTheFileAsItWas) {
  makeStore({{"Coins", 70}, {"LevelCompleted", 4}});
  std::string before = readFile(dir / SqliteStore::kFileName);
  if (GetParam().dirWritable) {
    fs::permissions(dir / SqliteStore::kFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    }
  } else {
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  }
  expectPassed(RunInChild([&](std::string& setup) -> std::string {
    if (!dropRoot(root, setup).empty()) return "";
    test::LogCapture log;
    auto s = SqliteStore::Open(dir.string());
    PlayerPrefs::Use(s);
    PlayerPrefs::SetInt("Coins", 1);  // the game goes on
    if (onDisk(s)) return "opened a read-only store for writing";
    if (PlayerPrefs::GetInt("Coins") != 1) return "the run lost its own write";
    if (log.lines.size() != 1 || log.lines[0].find("read-only") == std::string::npos)
      return "expected one line naming read-only, got: " + log.all();
    return "";
  }));
  EXPECT_EQ(readFile(dir / SqliteStore::kFileName), before);
  EXPECT_FALSE(anyMovedAside(dir));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnly,
                         ::testing::Values(ReadOnlyCase{"Directory", false}, ReadOnlyCase{"File", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fills the disk that holds `dir` until not one more byte fits.
void fillDisk(const fs::path& dir) {
  std::ofstream f(dir / "filler", std::ios::binary);
  std::string block(4096, 'f');
  while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
  }
  f.clear();
  for (int i = 0; i < 4096 && f.put('f') && f.flush(); ++i) {
  }
}

// A disk that fills up while the game runs. Every write the store reported as saved is in
// the file afterwards; the ones it could not save are kept for the run and logged; the file
// is never moved aside or damaged, whether the next start finds the disk still full or not.
TEST_F(BadStore, DiskFillsUpDuringPlay) {
  fs::create_directories(root / "disk");
  expectPassed(RunInChild([&](std::string& setup) -> std::string {
    fs::path disk = root / "disk", data = disk / "data";
    if (!(setup = MountPrivateTmpfs(disk.string(), 1 << 20)).empty()) return "";
    test::LogCapture log;
    std::map<std::string, int> saved;
    {
      auto s = SqliteStore::Open(data.string());
      if (!onDisk(s)) return "no store on an empty disk: " + log.all();
      PlayerPrefs::Use(s);
      for (int i = 0; i < 20; ++i) {
        PrefsItems items{{"Coins", i * 10}, {"Key" + std::to_string(i), i}};
        if (s->SetMany(items)) {
          for (auto& [k, v] : items) saved[k] = v;
        }
      }
      fillDisk(disk);
      size_t before = log.lines.size();
      int failed = 0;
      // Many new keys, so the log must grow past any room the WAL already has.
      for (int i = 0; i < 400; ++i) {
        std::string key = "Filler" + std::string(200, 'x') + std::to_string(i);
        if (s->Set(key, i))
          saved[key] = i;
        else
          ++failed;
        PlayerPrefs::SetInt("Coins", 1000 + i);
        if (PlayerPrefs::GetInt("Coins") != 1000 + i) return "a failed write was not kept for the run";
      }
      if (failed == 0) return "the disk never filled up";
      if (log.lines.size() == before) return "failed writes were not logged";
      if (s->Get("Coins") != 1399) return "the run's value of record was lost";
      PlayerPrefs::Use(nullptr);
    }
    auto expectSaved = [&](const char* when) -> std::string {
      auto s = SqliteStore::Open(data.string());
      if (anyMovedAside(data)) return std::string(when) + ": the store was moved aside: " + log.all();
      if (!onDisk(s)) return "";  // still full: on memory, the file untouched (checked below)
      auto items = s->List();
      std::map<std::string, int> have(items.begin(), items.end());
      for (auto& [k, v] : saved)
        if (k != "Coins" && (!have.count(k) || have[k] != v))
          return std::string(when) + ": saved " + k + "=" + std::to_string(v) + " is missing";
      return "";
    };
    if (auto e = expectSaved("still full"); !e.empty()) return e;
    fs::remove(disk / "filler");
    if (auto e = expectSaved("space again"); !e.empty()) return e;
    auto s = SqliteStore::Open(data.string());
    if (!onDisk(s)) return "no store once there is space again: " + log.all();
    s.reset();
    if (auto q = quickCheck(data / SqliteStore::kFileName); q != "ok") return "quick_check: " + q;
    return "";
  }));
}

// Starting on a disk with no room left: an existing store stays as it was and is there
// again at the first start with room; a missing one is not replaced by a broken file.
TEST_F(BadStore, StartOnAFullDisk) {
  fs::create_directories(root / "disk");
  expectPassed(RunInChild([&](std::string& setup) -> std::string {
    fs::path disk = root / "disk", data = disk / "data", fresh = disk / "fresh";
    if (!(setup = MountPrivateTmpfs(disk.string(), 1 << 20)).empty()) return "";
    test::LogCapture log;
    SqliteStore::Open(data.string())->SetMany({{"Coins", 250}, {"LevelCompleted", 7}});
    fs::create_directories(fresh);
    fillDisk(disk);
    log.lines.clear();

    for (const fs::path& d : {data, fresh}) {
      auto s = SqliteStore::Open(d.string());
      PlayerPrefs::Use(s);
      PlayerPrefs::SetInt("Coins", 5);
      if (PlayerPrefs::GetInt("Coins") != 5) return "the run lost its own write in " + d.string();
      PlayerPrefs::Use(nullptr);
      s.reset();
      if (anyMovedAside(d)) return "moved a store aside on a full disk: " + log.all();
    }
    if (log.lines.empty()) return "nothing logged on a full disk";
    fs::remove(disk / "filler");
    log.lines.clear();
    auto s = SqliteStore::Open(data.string());
    if (!onDisk(s)) return "no store once there is room: " + log.all();
    auto items = s->List();
    bool kept = items == PrefsItems{{"Coins", 250}, {"LevelCompleted", 7}} ||
                items == PrefsItems{{"Coins", 5}, {"LevelCompleted", 7}};
    if (!kept) return "store changed: " + describe(items);
    auto f = SqliteStore::Open(fresh.string());
    if (!onDisk(f) || !log.lines.empty()) return "the fresh folder did not give a clean store: " + log.all();
    return "";
  }));
}

}  // namespace
