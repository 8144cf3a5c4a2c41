// Runs a program and prints its exit status, wall time and peak resident memory.
//
//   pinflow_peak [--kill-after SECONDS] [--keep-output] -- PROGRAM ARGS...
//
// A separate small program, because the peak memory the kernel reports for a child counts
// the memory of the process it was forked from: forked from the benchmark program, every
// child would seem as large as the benchmarks.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  double killAfter = 0;
  bool keepOutput = false;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kill-after") == 0 && i + 1 < argc) killAfter = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--keep-output") == 0) keepOutput = true;
    else if (std::strcmp(argv[i], "--") == 0) { ++i; break; }
    else break;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: pinflow_peak [--kill-after S] [--keep-output] -- PROGRAM ARGS...\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  if (pid == 0) {
    if (!keepOutput) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
    }
    execv(argv[i], argv + i);
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  bool signalled = false;
  for (;;) {
    pid_t r = wait4(pid, &status, killAfter > 0 ? WNOHANG : 0, &ru);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      std::perror("wait4");
      return 2;
    }
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (killAfter > 0 && elapsed >= killAfter && !signalled) {
      kill(pid, SIGTERM);  // the window run ends as when its window is closed
      signalled = true;
    } else if (signalled && elapsed >= killAfter + 10) {
      kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::printf("exit=%d signal=%d maxrss_kib=%ld seconds=%.6f\n", code, sig, ru.ru_maxrss, seconds);
  return 0;
}
