#include "child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace pf::bench {

namespace {

std::vector<char*> cstrs(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildRun out;
  // Through the launcher, which reports the peak of the program alone (see peak_run.cpp).
  std::vector<std::string> args = {PINFLOW_PEAK};
  if (options.killAfter > 0) args.insert(args.end(), {"--kill-after", std::to_string(options.killAfter)});
  if (options.keepOutput) args.push_back("--keep-output");
  args.push_back("--");
  args.insert(args.end(), argv.begin(), argv.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), options.env.begin(), options.env.end());
  auto argp = cstrs(args), envp = cstrs(env);

  int fds[2];
  if (pipe(fds) != 0) {
    out.error = std::string("pipe: ") + std::strerror(errno);
    return out;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argp[0], &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    out.error = std::string("cannot start ") + args[0] + ": " + std::strerror(rc);
    return out;
  }
  std::string report;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) report.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  int code = -1, sig = 0;
  long kib = 0;
  double seconds = 0;
  if (std::sscanf(report.c_str(), "exit=%d signal=%d maxrss_kib=%ld seconds=%lf", &code, &sig, &kib, &seconds) != 4) {
    out.error = "no report from " + args[0];
    return out;
  }
  out.exitCode = code;
  out.seconds = seconds;
  out.peakMiB = static_cast<double>(kib) / 1024.0;
  if (code == 127) out.error = "cannot run " + argv[0];
  else if (sig != 0 && !(options.killAfter > 0 && sig == SIGTERM))
    out.error = argv[0] + " ended by signal " + std::to_string(sig);
  else if (code > 0) out.error = argv[0] + " exited with " + std::to_string(code);
  return out;
}

bool Background::Start(const std::vector<std::string>& argv) {
  std::vector<std::string> args = argv;
  auto argp = cstrs(args);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argp[0], &fa, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  pid_ = pid;
  return true;
}

void Background::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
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
