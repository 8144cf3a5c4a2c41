#pragma once
// Scratch for a test: a directory of its own, and the log lines written while it runs.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace pf::test {

// A new directory under the system's temporary folder (PREFIX followed by six random
// characters), removed with all it holds when this goes. Keep() leaves it in place, for a
// test that failed to leave its files to look at.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "pinflow-test-");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  operator const std::filesystem::path&() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  std::string string() const { return path_.string(); }
  void Keep() { keep_ = true; }

 private:
  std::filesystem::path path_;
  bool keep_ = false;
};

// The log's lines at LEAST or above while this lives, in order (the log's own output to
// stderr is turned off from its start).
class LogCapture {
 public:
  explicit LogCapture(LogLevel least = LogLevel::Warning);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string all() const;  // every line, each ended by a newline

  std::vector<std::string> lines;

 private:
  int sink_ = 0;
};

}  // namespace pf::test
