#pragma once
#include <memory>
#include <string>

namespace pf {

// One game at a time on a data directory: two would each read the balance and write their
// own, losing each other's coins. An advisory lock on <data dir>/pinflow.lock, held for the
// life of the object and let go by the system when the process ends however it ends. The
// prefs command takes no lock: its writes are single transactions.
class DataDirLock {
 public:
  static constexpr const char* kFileName = "pinflow.lock";
  enum class Result { Held, Busy, Unavailable };

  // Held: the lock is ours. Busy: another process holds it (`error` says so). Unavailable:
  // no lock file can be made here (a read-only place); the store then falls back to memory
  // by itself, so the game may go on.
  static Result Acquire(const std::string& dataDir, std::unique_ptr<DataDirLock>& out, std::string& error);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

 private:
  explicit DataDirLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace pf
