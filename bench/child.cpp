#include "child.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace pf::bench {

ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool keepOutput) {
  ChildRun out;
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  for (auto& e : env) envStore.push_back(e);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!keepOutput) {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  }
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    out.error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return out;
  }
  int status = 0;
  rusage ru{};
  while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  out.peakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;  // KiB on Linux
  if (WIFEXITED(status)) out.exitCode = WEXITSTATUS(status);
  else out.error = argv[0] + std::string(" ended by signal ") + std::to_string(WTERMSIG(status));
  if (out.exitCode > 0) out.error = argv[0] + std::string(" exited with ") + std::to_string(out.exitCode);
  return out;
}

std::string ProgramPath() { return PINFLOW_BINARY; }
std::string SourceDir() { return PINFLOW_SOURCE_DIR; }

std::string FreshDataDir(const std::string& tag) {
  auto dir = std::filesystem::temp_directory_path() / ("pinflow_bench_" + std::to_string(getpid()) + "_" + tag);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace pf::bench
