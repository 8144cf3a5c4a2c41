#pragma once
// Runs the real program as a child process and reports its wall time and peak memory.
#include <string>
#include <vector>

#include "engine/platform/process.hpp"

namespace pf::bench {

struct ChildRun {
  int exitCode = -1;  // -1: could not start, or ended by a signal
  double seconds = 0;
  double peakMiB = 0;  // peak resident set of the child
  std::string error;   // empty when it exited with 0 (or was ended as asked)
};

struct ChildOptions {
  std::vector<std::string> env;  // "NAME=value", added to this process's environment
  double killAfter = 0;          // > 0: ended with SIGTERM after this many seconds
  bool keepOutput = false;       // else its output goes to /dev/null
};

ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// A process left running until Stop() (a virtual display).
class Background {
 public:
  bool Start(const std::vector<std::string>& argv);
  void Stop();
  ~Background() { Stop(); }

 private:
  ChildProcess child_;
};

// The program, the source tree, and a fresh empty folder for a run's store.
std::string ProgramPath();
std::string SourceDir();
std::string FreshDataDir(const std::string& tag);

}  // namespace pf::bench
