#pragma once
// Starting another program without a shell (each argument reaches it as it is), and waiting
// for it or ending it. The one place the program, the tests and the benchmarks start
// processes, so that all of them redirect, wait and read an exit the same way.
#include <sys/types.h>

#include <string>
#include <vector>

namespace pf {

struct SpawnOptions {
  std::vector<std::string> env;  // "NAME=value" entries added to this process's environment
  bool searchPath = false;       // argv[0] is looked up on PATH (else it is a path)
  // Where the child's standard streams go. "" keeps this process's; a path is opened for it
  // ("/dev/null" for stdin, created or truncated for output).
  std::string stdinPath;
  std::string stdoutPath;
  std::string stderrPath;
  bool stderrToStdout = false;  // stderr joins stdout, wherever that goes
  int stdoutFd = -1;            // >= 0: stdout is this descriptor (a pipe's write end)
  int closeFd = -1;             // >= 0: closed in the child (the pipe's read end)
};

// A started child. Wait or Kill it before it goes; a child never waited for is left to the
// system (reaped by no one until this process ends).
class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts argv[0] with argv; on failure started() is false and error() says why.
  ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0 || done_; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Waits for the end: the exit code, or 128 + the signal that ended it.
  int Wait();
  // Whether it has ended, without waiting (then Wait() returns at once).
  bool Poll();
  // Waits at most `seconds`; a child still running then is sent `signal` and waited for.
  // True when it was ended by that signal.
  bool WaitOrKill(double seconds, int signal);
  // Sends `signal` and waits for the end.
  int Kill(int signal);
  bool signaled() const { return signal_ != 0; }
  int signal() const { return signal_; }  // the signal that ended it, 0 if it exited

 private:
  void record(int status);
  pid_t pid_ = 0;
  bool done_ = false;
  int code_ = -1;
  int signal_ = 0;
  std::string error_;
};

}  // namespace pf
