#pragma once
// Starting the real `pinflow` program without a shell, and killing it at a chosen moment.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/process.hpp"

namespace pf::reliability {

struct Exit {
  bool killed = false;  // ended by our SIGKILL
  int code = -1;        // exit code, or 128 + signal
  double seconds = 0;   // wall time from start to end
};

// Runs the program with `args`; with killAfter >= 0 it is sent SIGKILL that many seconds
// after it started (if still running). Output goes to `log`. `env` adds NAME=VALUE entries.
inline Exit RunProgram(const std::vector<std::string>& args, const std::filesystem::path& log,
                       double killAfter = -1, std::vector<std::string> env = {}) {
  std::vector<std::string> argv = {PINFLOW_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnOptions o;
  o.env = std::move(env);
  o.stdinPath = "/dev/null";
  o.stdoutPath = log.string();
  o.stderrToStdout = true;
  auto start = std::chrono::steady_clock::now();
  Exit e;
  ChildProcess child(argv, o);
  if (!child.started()) return e;
  if (killAfter >= 0) e.killed = child.WaitOrKill(killAfter, SIGKILL);
  e.code = child.Wait();
  e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return e;
}

// A whole number from the environment (a test's size or seed), or `fallback` when unset.
inline int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The complete lines of a trace; a last line cut short by a kill is left out.
inline std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& p) {
  std::string text = ReadText(p);
  std::vector<nlohmann::json> out;
  size_t at = 0;
  for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
    auto j = nlohmann::json::parse(text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(nl), nullptr, false);
    if (j.is_discarded()) break;
    out.push_back(std::move(j));
  }
  return out;
}

inline std::vector<nlohmann::json> StoreRecords(const std::vector<nlohmann::json>& trace) {
  std::vector<nlohmann::json> out;
  for (const auto& r : trace)
    if (r.value("type", "") == "store") out.push_back(r);
  return out;
}

}  // namespace pf::reliability
