#include "engine/prefs/sqlite_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.hpp"
#ifdef __EMSCRIPTEN__
#include <nlohmann/json.hpp>

#include "engine/platform/web.hpp"
#endif

namespace fs = std::filesystem;

namespace pf {

// What one try at opening the file found.
struct SqliteStore::Attempt {
  enum Kind { Ok, Corrupt, Failed } kind = Failed;
  std::string what;  // for Corrupt and Failed: what was found, for the log line
  std::unique_ptr<SqliteStore> store;
  PrefsItems recovered;  // for a damaged store: the rows that could still be read intact
};

namespace {

// Creates the directory and any missing parents, owner-only; existing ones are left as they are.
bool makeDataDir(const fs::path& dir, std::string& error) {
  fs::path at;
  for (const auto& part : dir) {
    at /= part;
    struct stat st {};
    if (::stat(at.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        error = at.string() + " is not a directory";
        return false;
      }
      continue;
    }
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create " + at.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Renames the file and its journal files beside it, never over an existing file; SQLite finds a
// journal by its suffix, so the moved set still opens as one database for inspection.
bool moveAside(const std::string& path, std::string& movedTo, std::string& error) {
  std::string base = path + ".corrupt-" + utcStamp();
  movedTo = base;
  for (int n = 2; fs::exists(fs::symlink_status(movedTo)); ++n) movedTo = base + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, movedTo, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!fs::exists(fs::symlink_status(path + suffix))) continue;
    fs::rename(path + suffix, movedTo + suffix, ec);
    if (ec) {
      error = std::string("moved the database but not its ") + suffix + " file: " + ec.message();
      return false;
    }
  }
  return true;
}

bool isCorruption(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// Failures that say something about the moment (a lock, the disk, memory), not about the file.
bool isTransient(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

// A side file that is not a plain file (a directory named prefs.db-wal) was never written by
// SQLite and stops it from using the store; it is moved out of the way, never deleted.
void moveStraySideFiles(const std::string& path) {
  for (const char* suffix : kSideSuffixes) {
    std::string side = path + suffix;
    std::error_code ec;
    auto st = fs::status(side, ec);
    if (!fs::exists(fs::symlink_status(side, ec)) || fs::is_regular_file(st)) continue;
    std::string base = side + ".stray-" + utcStamp(), to = base;
    for (int n = 2; fs::exists(fs::symlink_status(to, ec)); ++n) to = base + "-" + std::to_string(n);
    fs::rename(side, to, ec);
    if (ec)
      Log::Error("store: " + side + " is not a file SQLite can use and cannot be moved aside: " + ec.message());
    else
      Log::Warning("store: " + side + " is not a file SQLite can use; moved it to " + to);
  }
}

// A store file is whole pages: SQLite would take a file shorter than one page for a new
// database and write over it, and it reads a cut-off last page as zeros.
std::string shapeFault(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[100] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return {};
  if (size < 512) return "a file too short to be a database (" + std::to_string(size) + " bytes)";
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return {};  // SQLite names what it is
  unsigned pageSize = header[16] << 8 | header[17];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return "a damaged database (page size " + std::to_string(pageSize) + ")";
  if (size % pageSize != 0)
    return "a damaged database (" + std::to_string(size) + " bytes is not a whole number of " +
           std::to_string(pageSize) + "-byte pages)";
  return {};
}

bool fitsInt(sqlite3_stmt* st, int col) {
  if (sqlite3_column_type(st, col) != SQLITE_INTEGER) return false;
  sqlite3_int64 v = sqlite3_column_int64(st, col);
  return v >= INT_MIN && v <= INT_MAX;
}

// Steps a prepared statement to its end, then resets it for the next use.
int run(sqlite3_stmt* st) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void bindKey(sqlite3_stmt* st, const std::string& key) {
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// A first open that failed (a full disk) can leave an empty file, which the next start would
// take for a store whose contents were lost; nothing was ever in it, so it goes.
void removeIfLeftEmpty(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec)) || fs::file_size(path, ec) != 0 || ec) return;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::string side = path + suffix;
    if (fs::is_regular_file(fs::symlink_status(side, ec)) && fs::file_size(side, ec) == 0 && !ec) fs::remove(side, ec);
  }
  fs::remove(path, ec);
}

std::string memoryNote() { return "; progress is kept in memory for this run only"; }

// How long the open and the last save at exit wait for another process's write lock.
constexpr int kOpenWaitMs = 2000;

#ifdef __EMSCRIPTEN__
// The player's store in the page's IndexedDB folder (a replay's store elsewhere has no journal).
bool inPageFolder(const std::string& path) {
  return path.rfind(std::string(web::kDataDir) + "/", 0) == 0;
}

// The items of the last commit that a closed tab left in the page's journal: IndexedDB may not
// have got them, and nothing newer can have been written after them, so they go over the file's.
// A journal that is not an object of keys and 32-bit integers is left unused, with a log line.
PrefsItems journalItems() {
  std::string text = web::StoreJournal();
  if (text.empty()) return {};
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  PrefsItems items;
  bool ok = j.is_object();
  for (auto it = ok ? j.begin() : j.end(); ok && it != j.end(); ++it) {
    ok = it.value().is_number_integer() && it.value().get<long long>() >= INT_MIN &&
         it.value().get<long long>() <= INT_MAX;
    if (ok) items.emplace_back(it.key(), static_cast<int>(it.value().get<long long>()));
  }
  if (!ok) {
    Log::Warning("store: the page's journal of the last write is not a set of values; not used");
    return {};
  }
  return items;
}
#endif
}  // namespace

bool SqliteStore::MakeDataDir(const std::string& dir, std::string& error) { return makeDataDir(dir, error); }

SqliteStore::Attempt SqliteStore::TryOpen(const std::string& path) {
  Attempt a;
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(fs::status(path, ec))) {
    a.kind = Attempt::Corrupt;
    a.what = "not a regular file";
    return a;
  }
  // SQLite takes an empty file for a new database, but we never leave one behind: it is a
  // file whose contents were lost, and worth keeping for a look.
  if (existed && fs::file_size(path, ec) == 0 && !ec) {
    a.kind = Attempt::Corrupt;
    a.what = "an empty file";
    return a;
  }
  // A file cut short by a few bytes is still read, for the rows it holds; a shorter one is not.
  std::string cutShort;
  if (existed) {
    if (std::string fault = shapeFault(path); !fault.empty()) {
      if (fs::file_size(path, ec) < 512) {
        a.kind = Attempt::Corrupt;
        a.what = fault;
        return a;
      }
      cutShort = fault;
    }
  }

  auto store = std::unique_ptr<SqliteStore>(new SqliteStore(path));
  int rc = sqlite3_open_v2(path.c_str(), &store->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3* db = store->db_;
  // A file that exists but cannot be opened is as good as corrupt; any other failure (busy,
  // full disk, I/O) says nothing about the file, which then stays where it is.
  // An existing file that fails for any reason but the moment's (a lock, the disk) is damage:
  // a valid header over a damaged schema reports a plain error ("unsupported file format").
  auto corrupt = [&](int code) { return isCorruption(code) || (existed && !isTransient(code)); };
  auto fail = [&](int code, std::string what) {
    a.kind = corrupt(code) ? Attempt::Corrupt : Attempt::Failed;
    a.what = std::move(what);
    if (db) {
      // Closing must not fold a suspect WAL into the file before it is moved aside.
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    return std::move(a);
  };
  auto sqlError = [&](int code) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return corrupt(code) ? "a file SQLite cannot read (" + message + ")" : message;
  };
  if (rc != SQLITE_OK) return fail(rc, sqlError(rc));
  // A new store is owner-only, whatever the umask or the directory's mode; SQLite gives its
  // -wal and -shm files the database's mode.
  if (!existed) ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
  sqlite3_extended_result_codes(db, 1);
  // Another process (the prefs command) may briefly hold the write lock while the store opens;
  // later writes do not wait for it (see Transact).
  sqlite3_busy_timeout(db, kOpenWaitMs);

  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  };
  auto once = [&](const char* sql, auto&& onRow) {
    sqlite3_stmt* s = nullptr;
    int r = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (r == SQLITE_OK) {
      while ((r = sqlite3_step(s)) == SQLITE_ROW)
        if (!onRow(s)) {
          r = SQLITE_DONE;
          break;
        }
      if (r == SQLITE_DONE) r = SQLITE_OK;
    }
    sqlite3_finalize(s);
    return r;
  };
  if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

  // Everything is checked before anything is written, so a file that is not ours stays as it was.
  // The table must be exactly ours; any other database is not a store we may write into.
  std::vector<std::string> columns;
  bool ours = true;
  rc = once("PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    bool notNull = sqlite3_column_int(s, 3) != 0, pk = sqlite3_column_int(s, 5) != 0;
    columns.push_back(name + " " + type);
    if (columns.size() == 1) ours = ours && name == "key" && sqlite3_stricmp(type.c_str(), "TEXT") == 0 && pk;
    if (columns.size() == 2) ours = ours && name == "value" && sqlite3_stricmp(type.c_str(), "INTEGER") == 0 && notNull && !pk;
    return true;
  });
  if (rc != SQLITE_OK) return fail(rc, sqlError(rc));
  if (columns.empty()) {
    int objects = 0;
    rc = once("SELECT count(*) FROM sqlite_schema", [&](sqlite3_stmt* s) {
      objects = sqlite3_column_int(s, 0);
      return true;
    });
    if (rc != SQLITE_OK) return fail(rc, sqlError(rc));
    if (objects > 0) return fail(SQLITE_CORRUPT, "a database without a prefs table");
  } else if (!ours || columns.size() != 2) {
    std::string cols;
    for (const auto& c : columns) cols += (cols.empty() ? "" : ", ") + c;
    return fail(SQLITE_CORRUPT, "a prefs table of the wrong shape (" + cols + ")");
  }

  // What can still be read of a damaged store: its rows, straight from the table.
  auto recover = [&] {
    if (columns.empty()) return;
    std::map<std::string, int> rows;
    once("SELECT key, value FROM prefs NOT INDEXED", [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) == SQLITE_TEXT && fitsInt(s, 1)) {
        std::string k(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
        int v = sqlite3_column_int(s, 1);
        // A key twice means the index missed the first row and a write added another:
        // keep the larger value, the one with more progress.
        auto [it, fresh] = rows.emplace(k, v);
        if (!fresh) it->second = std::max(it->second, v);
      }
      return true;
    });
    a.recovered.assign(rows.begin(), rows.end());
  };
  if (!cutShort.empty()) {
    recover();
    return fail(SQLITE_CORRUPT, cutShort);
  }
  // The full check, not the quick one: the store is tiny, and only this one finds a damaged key
  // index, through which lookups would miss rows and writes would add second ones.
  std::string check;
  rc = once("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
    if (check.empty()) check = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    return true;
  });
  if (rc != SQLITE_OK) {
    if (corrupt(rc)) recover();
    return fail(rc, sqlError(rc));
  }
  if (check != "ok") {
    recover();
    return fail(SQLITE_CORRUPT, "a damaged database (integrity_check: " + check + ")");
  }

  // Read every row now, so that a damaged page shows here and not in the middle of a level.
  std::string badKey;
  bool bad = false;
  rc = columns.empty() ? SQLITE_OK : once("SELECT key, value FROM prefs", [&](sqlite3_stmt* s) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || !fitsInt(s, 1)) {
      bad = true;
      badKey = k ? k : "(null)";
      return false;
    }
    store->known_[std::string(k, sqlite3_column_bytes(s, 0))] = sqlite3_column_int(s, 1);
    return true;
  });
  if (rc != SQLITE_OK) {
    if (corrupt(rc)) recover();
    return fail(rc, sqlError(rc));
  }
  if (bad) return fail(SQLITE_CORRUPT, "a row that is not a text key with a 32-bit value (key " + badKey + ")");

  // WAL with synchronous=FULL: every commit is synced to the log before it returns, so a write
  // survives a crash or power loss right after SetInt; a commit is one append and one sync
  // (a rollback journal needs several), and the prefs command can read while the game runs.
  // In WAL mode synchronous=NORMAL would not be durable, hence FULL.
  std::string journal;
  rc = once("PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) {
    journal = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    return true;
  });
  if (rc != SQLITE_OK) return fail(rc, sqlError(rc));
  if (journal != "wal") Log::Warning("store: " + path + " runs in journal mode " + journal + ", not wal");
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return fail(rc, sqlError(rc));

  if (columns.empty()) {
    rc = sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, sqlError(rc));
  }

  const std::pair<const char*, sqlite3_stmt**> statements[] = {
      {"SELECT value FROM prefs WHERE key = ?1", &store->get_},
      {"SELECT 1 FROM prefs WHERE key = ?1", &store->has_},
      {"INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
       &store->set_},
      {"SELECT key, value FROM prefs ORDER BY key", &store->list_},
      {"BEGIN IMMEDIATE", &store->begin_},
      {"COMMIT", &store->commit_},
      {"ROLLBACK", &store->rollback_},
  };
  for (const auto& [sql, out] : statements)
    if ((rc = prepare(sql, out)) != SQLITE_OK) return fail(rc, sqlError(rc));

  sqlite3_busy_timeout(db, 0);
  a.kind = Attempt::Ok;
  a.store = std::move(store);
  return a;
}

std::shared_ptr<PrefsStore> SqliteStore::Open(const std::string& dataDir) {
  auto memory = [](const std::string& line) {
    Log::Error(line + memoryNote());
    return std::make_shared<MemoryStore>(/*standIn=*/true);
  };
  if (dataDir.empty()) return memory("store: no data directory given");
  std::string error;
  if (!MakeDataDir(dataDir, error)) return memory("store: data directory unusable: " + error);
  if (::access(dataDir.c_str(), W_OK | X_OK) != 0)
    return memory("store: data directory " + dataDir + " is read-only (" + std::strerror(errno) + ")");

  std::string path = (fs::path(dataDir) / kFileName).string();
  std::error_code ec;
  moveStraySideFiles(path);
  bool existed = fs::exists(fs::symlink_status(path, ec));
  auto opened = [&path](std::unique_ptr<SqliteStore> store) {
#ifdef __EMSCRIPTEN__
    if (PrefsItems items = inPageFolder(path) ? journalItems() : PrefsItems{}; !items.empty() && store->SetMany(items))
      Log::Info("store: took the " + std::to_string(items.size()) + " values of the last write from the page's journal");
#else
    (void)path;
#endif
    return std::shared_ptr<PrefsStore>(std::move(store));
  };
  Attempt a = TryOpen(path);
  if (a.kind == Attempt::Ok) return opened(std::move(a.store));
  a.store.reset();  // closes the connection before the file is touched
  if (a.kind == Attempt::Failed) {
    if (!existed) removeIfLeftEmpty(path);
    return memory("store: cannot open " + path + ": " + a.what);
  }

  std::string movedTo;
  if (!moveAside(path, movedTo, error))
    return memory("store: found " + a.what + " in " + path + " but could not move it aside: " + error);
  Attempt fresh = TryOpen(path);
  if (fresh.kind != Attempt::Ok) {
    fresh.store.reset();
    removeIfLeftEmpty(path);
    return memory("store: found " + a.what + " in " + path + ", moved it to " + movedTo +
                  ", but cannot create a new store: " + fresh.what);
  }
  std::string start = "an empty store";
  if (!a.recovered.empty()) {
    if (fresh.store->SetMany(a.recovered))
      start = "the " + std::to_string(a.recovered.size()) + " values that could still be read from it";
    else
      start = "the values that could still be read from it, in memory for this run";
  }
  Log::Warning("store: found " + a.what + " in " + path + "; moved it to " + movedTo + " and starting with " + start);
  return opened(std::move(fresh.store));
}

SqliteStore::~SqliteStore() {
  // The last chance for values that waited for another process's lock: at exit a wait is fine.
  if (!pending_.empty() && !failed_ && db_) {
    sqlite3_busy_timeout(db_, kOpenWaitMs);
    PrefsItems written;
    Settle(Transact(nullptr, written), nullptr, {});
    if (!pending_.empty()) Log::Error("store: another process kept " + path_ + " locked; the last values were not saved");
  }
  for (sqlite3_stmt* st : {get_, has_, set_, list_, begin_, commit_, rollback_}) sqlite3_finalize(st);
  sqlite3_close(db_);
}

void SqliteStore::Remember(const std::string& key, int value, bool saved) {
  known_[key] = value;
  if (saved)
    unsaved_.erase(key);
  else
    unsaved_.insert(key);
}

std::optional<int> SqliteStore::Known(const std::string& key) const {
  auto it = known_.find(key);
  if (it == known_.end()) return std::nullopt;
  return it->second;
}

std::optional<int> SqliteStore::Get(const std::string& key) {
  if (unsaved_.count(key)) return Known(key);
  bindKey(get_, key);
  int rc = sqlite3_step(get_);
  std::optional<int> result;
  bool valid = rc == SQLITE_DONE || (rc == SQLITE_ROW && fitsInt(get_, 0));
  if (rc == SQLITE_ROW && valid) result = sqlite3_column_int(get_, 0);
  sqlite3_reset(get_);
  sqlite3_clear_bindings(get_);
  if (!valid) {
    Log::Error("store: cannot read " + key + " from " + path_ + ": " +
               (rc == SQLITE_ROW ? std::string("not a 32-bit value") : sqlite3_errmsg(db_)) +
               "; using the last value seen");
    return Known(key);
  }
  if (result)
    known_[key] = *result;
  else
    known_.erase(key);
  return result;
}

bool SqliteStore::Has(const std::string& key) {
  if (unsaved_.count(key)) return true;
  bindKey(has_, key);
  int rc = sqlite3_step(has_);
  sqlite3_reset(has_);
  sqlite3_clear_bindings(has_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Log::Error("store: cannot read " + key + " from " + path_ + ": " + sqlite3_errmsg(db_) +
             "; using the last value seen");
  return known_.count(key) != 0;
}

int SqliteStore::WriteItems(const PrefsItems& items) {
  int rc = SQLITE_OK;
  for (auto it = items.begin(); rc == SQLITE_OK && it != items.end(); ++it) {
    bindKey(set_, it->first);
    sqlite3_bind_int(set_, 2, it->second);
    rc = run(set_);
  }
  return rc;
}

int SqliteStore::Apply(const PendingOp& op, PrefsItems& written) {
  if (!op.change) {
    written = op.items;
    return WriteItems(op.items);
  }
  PrefsValues current;
  for (const auto& key : op.keys) {
    bindKey(get_, key);
    int r = sqlite3_step(get_);
    if (r == SQLITE_ROW && fitsInt(get_, 0)) current[key] = sqlite3_column_int(get_, 0);
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    if (r != SQLITE_ROW && r != SQLITE_DONE) return r;
  }
  written = op.change(current);
  return WriteItems(written);
}

int SqliteStore::Transact(const PendingOp* op, PrefsItems& written) {
  // BEGIN IMMEDIATE takes the write lock first, so what a change reads cannot change before
  // it writes. It does not wait: while another process holds the lock the operations wait
  // here, in order, and the frame goes on.
  int rc = run(begin_);
  PrefsItems ignored;
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) rc = Apply(*it, ignored);
  if (rc == SQLITE_OK && op) rc = Apply(*op, written);
  if (rc == SQLITE_OK) rc = run(commit_);
  // Some errors end the transaction by themselves; otherwise undo the part that was written.
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) run(rollback_);
  return rc;
}

bool SqliteStore::Settle(int rc, const PendingOp* op, const PrefsItems& items) {
  bool saved = rc == SQLITE_OK;
#ifdef __EMSCRIPTEN__
  if (saved && inPageFolder(path_)) {  // the page journals the values and copies the file to IndexedDB
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [k, v] : List()) all[k] = v;
    web::StoreCommitted(all.dump());
  }
#endif
  if (saved) {
    pending_.clear();
    unsaved_.clear();
    if (waiting_) Log::Info("store: saved the values that waited for " + path_);
    waiting_ = failed_ = false;
  } else if (op) {
    pending_.push_back(*op);
  }
  for (const auto& [k, v] : items) Remember(k, v, saved);
  if (saved) return true;
  std::string keys;
  for (const auto& [k, v] : items) keys += (keys.empty() ? "" : ", ") + k + "=" + std::to_string(v);
  if (isBusy(rc)) {
    if (!waiting_)
      Log::Warning("store: another process is writing to " + path_ + "; " + (keys.empty() ? "the values" : keys) +
                   " will be saved when it is done");
    waiting_ = true;
  } else {
    Log::Error("store: cannot save " + (keys.empty() ? "the waiting values" : keys) + " to " + path_ + ": " +
               sqlite3_errstr(rc) + "; keeping them in memory for this run");
    failed_ = true;
  }
  return false;
}

bool SqliteStore::Set(const std::string& key, int value) { return SetMany({{key, value}}); }

bool SqliteStore::SetMany(const PrefsItems& items) {
  PendingOp op{items, {}, {}};
  PrefsItems written;
  return Settle(Transact(&op, written), &op, items);
}

bool SqliteStore::Update(const std::vector<std::string>& keys, const PrefsChange& change, PrefsItems& written) {
  PendingOp op{{}, keys, change};
  written.clear();
  int rc = Transact(&op, written);
  if (rc != SQLITE_OK) {
    // Not written now (another process holds the lock, or the disk failed): the game goes on
    // from the values it knows, and the change itself runs again, on the stored values, when
    // the store can be written.
    PrefsValues current;
    for (const auto& key : keys)
      if (auto v = Get(key)) current[key] = *v;
    written = change(current);
  }
  return Settle(rc, &op, written);
}

void SqliteStore::Retry() {
  if (!waiting_ || pending_.empty()) return;
  PrefsItems written;
  Settle(Transact(nullptr, written), nullptr, {});
}

PrefsItems SqliteStore::List() {
  std::map<std::string, int> all;
  int rc;
  while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
    if (!fitsInt(list_, 1)) continue;
    all[std::string(reinterpret_cast<const char*>(sqlite3_column_text(list_, 0)), sqlite3_column_bytes(list_, 0))] =
        sqlite3_column_int(list_, 1);
  }
  sqlite3_reset(list_);
  if (rc != SQLITE_DONE) {
    Log::Error(std::string("store: cannot list ") + path_ + ": " + sqlite3_errmsg(db_) +
               "; using the last values seen");
    all = known_;
  }
  for (const auto& k : unsaved_) all[k] = known_.at(k);
  return {all.begin(), all.end()};
}

}  // namespace pf
