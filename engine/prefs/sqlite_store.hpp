#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/prefs/store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace pf {

// The player's store on disk: one SQLite database, <data dir>/prefs.db, table
// prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL). Every Set is committed before it returns.
class SqliteStore : public PrefsStore {
 public:
  static constexpr const char* kFileName = "prefs.db";

  // Opens or creates the store in dataDir (creating the directory, owner-only, when missing).
  // Never throws. A damaged or unreadable file is moved aside to prefs.db.corrupt-<UTC time>
  // and a fresh store is made, holding the rows that could still be read intact; a side file
  // that SQLite could not use (a directory named prefs.db-wal) is moved aside as stray. When
  // no file can be used at all (read-only directory, full disk) the result is a MemoryStore, so
  // the game still runs. Each case writes one log line.
  static std::shared_ptr<PrefsStore> Open(const std::string& dataDir);

  // Creates the directory and any missing parents, owner-only; existing ones stay as they are.
  static bool MakeDataDir(const std::string& dir, std::string& error);

  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  bool Has(const std::string& key) override;
  std::optional<int> Get(const std::string& key) override;
  bool Set(const std::string& key, int value) override;
  bool SetMany(const PrefsItems& items) override;
  bool Update(const std::vector<std::string>& keys, const PrefsChange& change, PrefsItems& written) override;
  PrefsItems List() override;
  void Retry() override;
  bool Saving() const override { return !failed_; }

  const std::string& path() const { return path_; }

 private:
  struct Attempt;
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  static Attempt TryOpen(const std::string& path);
  void Remember(const std::string& key, int value, bool saved);
  std::optional<int> Known(const std::string& key) const;
  // A write: items to set, or a change of keys (run again, on the stored values, when it
  // could not be written at first).
  struct PendingOp {
    PrefsItems items;
    std::vector<std::string> keys;
    PrefsChange change;
  };
  int WriteItems(const PrefsItems& items);
  int Apply(const PendingOp& op, PrefsItems& written);
  // One transaction: every operation still waiting, in order, then `op`. Returns SQLite's
  // result code; a failure leaves the file as it was.
  int Transact(const PendingOp* op, PrefsItems& written);
  // After a transaction: remembers the items, keeps a failed op for later, reports once.
  bool Settle(int rc, const PendingOp* op, const PrefsItems& items);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* list_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  // The last value seen or written for each key. It answers reads when the file cannot be read,
  // and for keys in unsaved_ (whose write failed) it is the value of record for this run.
  std::map<std::string, int> known_;
  std::set<std::string> unsaved_;
  std::vector<PendingOp> pending_;  // not yet stored, in the order they were made
  bool waiting_ = false;  // unsaved values wait for another process's write lock
  bool failed_ = false;   // a write failed for another reason (full disk, I/O)
};

}  // namespace pf
