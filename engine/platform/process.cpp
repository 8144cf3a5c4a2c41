/*
 * Starts a program with posix_spawn, giving it a merged environment and redirected standard
 * streams, and later collects its exit status with waitpid. Construction leaves either a live pid
 * or an error text. From then on a successful waitpid goes through record, while a failed one just
 * marks the child as done. Once done_ is set, waiting again returns the stored result without a
 * system call.
 */
#include "engine/platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace pf {

namespace {

// The pointers refer into the strings of v, so v must outlive the result and stay unchanged until
// the spawn; the closing null marks the end of the array.
std::vector<char*> cstrs(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty()) {
    error_ = "nothing to start";
    return;
  }
  std::vector<std::string> args = argv;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), options.env.begin(), options.env.end());
  auto argp = cstrs(args), envp = cstrs(env);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!options.stdinPath.empty()) posix_spawn_file_actions_addopen(&fa, 0, options.stdinPath.c_str(), O_RDONLY, 0);
  if (options.stdoutFd >= 0) posix_spawn_file_actions_adddup2(&fa, options.stdoutFd, 1);
  else if (!options.stdoutPath.empty())
    posix_spawn_file_actions_addopen(&fa, 1, options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so descriptor 2 copies what 1 has become by
  // now, be it a pipe or a file.
  if (options.stderrToStdout) posix_spawn_file_actions_adddup2(&fa, 1, 2);
  else if (!options.stderrPath.empty())
    posix_spawn_file_actions_addopen(&fa, 2, options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (options.closeFd >= 0) posix_spawn_file_actions_addclose(&fa, options.closeFd);
  pid_t pid = 0;
  int rc = options.searchPath ? posix_spawnp(&pid, argp[0], &fa, nullptr, argp.data(), envp.data())
                              : posix_spawn(&pid, argp[0], &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns the error number itself, so strerror takes rc and not errno.
  if (rc != 0) {
    error_ = "cannot start " + argv[0] + ": " + std::strerror(rc);
    return;
  }
  pid_ = pid;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  pid_ = other.pid_;
  done_ = other.done_;
  code_ = other.code_;
  signal_ = other.signal_;
  error_ = std::move(other.error_);
  // The source gives up the pid, so that only one object waits for the child.
  other.pid_ = 0;
  other.done_ = false;
  return *this;
}

void ChildProcess::record(int status) {
  done_ = true;
  pid_ = 0;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // An exit with 3 gives 3; an end by signal 9 gives 128 + 9 = 137. This reads signal_, so that is
  // set first.
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + signal_;
}

int ChildProcess::Wait() {
  if (done_ || pid_ <= 0) return code_;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {  // not ours to wait for (any more): nothing to read
      done_ = true;
      pid_ = 0;
      return code_;
    }
  }
  record(status);
  return code_;
}

bool ChildProcess::Poll() {
  if (done_ || pid_ <= 0) return true;
  int status = 0;
  pid_t r = ::waitpid(pid_, &status, WNOHANG);
  // A result of 0 means the child still runs: neither branch is taken and done_ stays false.
  if (r == pid_) record(status);
  else if (r < 0 && errno != EINTR) {
    done_ = true;
    pid_ = 0;
  }
  return done_;
}

bool ChildProcess::WaitOrKill(double seconds, int sig) {
  auto due = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // Poll, so that a child that ends first is never signalled (nor its pid, once reused).
  while (!Poll()) {
    if (std::chrono::steady_clock::now() >= due) {
      Kill(sig);
      // The child may have ended by itself just before the signal, so the recorded status decides
      // the answer.
      return signal_ == sig;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

int ChildProcess::Kill(int sig) {
  // Waiting has no time limit here: a signal that the child ignores blocks the caller until it
  // ends some other way.
  if (!done_ && pid_ > 0) ::kill(pid_, sig);
  return Wait();
}

}  // namespace pf
