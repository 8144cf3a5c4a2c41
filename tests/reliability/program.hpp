#pragma once
// Starting the real `pinflow` program without a shell, and killing it at a chosen moment.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<char*> cenv;
  for (char** e = environ; *e; ++e) cenv.push_back(*e);
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  Exit e;
  int rc = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return e;
  int status = 0;
  if (killAfter >= 0) {
    auto due = start + std::chrono::duration<double>(killAfter);
    // Poll so that a program that ends first is not killed (and its pid not reused).
    while (true) {
      pid_t r = ::waitpid(pid, &status, WNOHANG);
      if (r == pid) break;
      if (std::chrono::steady_clock::now() >= due) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        e.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  } else {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  e.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return e;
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
