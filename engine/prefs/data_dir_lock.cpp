/*
 * Takes an exclusive flock on a file in the data directory and ties it to an object's lifetime.
 * Acquire fills out only when it returns Held.
 */
#include "engine/prefs/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/prefs/sqlite_store.hpp"

namespace pf {

DataDirLock::Result DataDirLock::Acquire(const std::string& dataDir, std::unique_ptr<DataDirLock>& out,
                                         std::string& error) {
  if (dataDir.empty() || !SqliteStore::MakeDataDir(dataDir, error)) return Result::Unavailable;
  std::string path = (std::filesystem::path(dataDir) / kFileName).string();
  // O_CLOEXEC keeps started programs from inheriting the descriptor, which would hold the lock
  // after this process ends; O_NOFOLLOW refuses a symbolic link.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved now, since close may overwrite errno.
    int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) {
      error = "another Pinflow is already running on " + dataDir;
      return Result::Busy;
    }
    error = "cannot lock " + path + ": " + std::strerror(e);
    return Result::Unavailable;
  }
  out.reset(new DataDirLock(fd));
  return Result::Held;
}

// Closing the descriptor releases the lock; the file itself stays.
DataDirLock::~DataDirLock() { ::close(fd_); }

}  // namespace pf
