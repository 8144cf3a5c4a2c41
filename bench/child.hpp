#pragma once
// Runs the real program as a child process and reports its wall time and peak memory.
#include <string>
#include <vector>

namespace pf::bench {

struct ChildRun {
  int exitCode = -1;  // -1: could not start, or killed by a signal
  double seconds = 0;
  double peakMiB = 0;  // peak resident set of the child
  std::string error;
};

// `env` entries ("NAME=value") are added to this process's environment. Output goes to
// /dev/null unless `keepOutput`.
ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                  bool keepOutput = false);

// The program, the source tree, and a fresh empty folder for a run's store.
std::string ProgramPath();
std::string SourceDir();
std::string FreshDataDir(const std::string& tag);

}  // namespace pf::bench
