/*
 * Runs programs for the benchmarks behind a launcher process and turns the one line the launcher
 * prints on a pipe into a ChildRun. Options become launcher flags, the measured command follows
 * "--", and a failure at each stage ends as text in the error field. It also keeps a background
 * process until it is told to stop, and prepares empty data folders.
 */
#include "child.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pf::bench {

ChildRun RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  ChildRun out;
  // Through the launcher, which reports the peak of the program alone (see peak_run.cpp).
  std::vector<std::string> args = {PINFLOW_PEAK};
  if (options.killAfter > 0) args.insert(args.end(), {"--kill-after", std::to_string(options.killAfter)});
  if (options.keepOutput) args.push_back("--keep-output");
  args.push_back("--");
  args.insert(args.end(), argv.begin(), argv.end());
  int fds[2];
  if (pipe(fds) != 0) {
    out.error = std::string("pipe: ") + std::strerror(errno);
    return out;
  }
  SpawnOptions o;
  o.env = options.env;
  o.stdoutFd = fds[1];
  o.closeFd = fds[0];
  ChildProcess child(args, o);
  // The parent's copy of the write end has to go before the loop below: read() reports end of file
  // only once no writer is left.
  close(fds[1]);
  if (!child.started()) {
    close(fds[0]);
    out.error = child.error();
    return out;
  }
  std::string report;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) report.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  child.Wait();
  int code = -1, sig = 0;
  long kib = 0;
  double seconds = 0;
  // All four fields must parse, otherwise exitCode keeps its -1 and the run counts as unmeasured.
  if (std::sscanf(report.c_str(), "exit=%d signal=%d maxrss_kib=%ld seconds=%lf", &code, &sig, &kib, &seconds) != 4) {
    out.error = "no report from " + args[0];
    return out;
  }
  out.exitCode = code;
  out.seconds = seconds;
  out.peakMiB = static_cast<double>(kib) / 1024.0;
  // 127 is what the launcher's fork exits with when execv fails. A signal gives code -1, so the
  // last test skips it.
  if (code == 127) out.error = "cannot run " + argv[0];
  else if (sig != 0 && !(options.killAfter > 0 && sig == SIGTERM))
    out.error = argv[0] + " ended by signal " + std::to_string(sig);
  else if (code > 0) out.error = argv[0] + " exited with " + std::to_string(code);
  return out;
}

bool Background::Start(const std::vector<std::string>& argv) {
  SpawnOptions o;
  o.stdoutPath = "/dev/null";
  o.stderrPath = "/dev/null";
  child_ = ChildProcess(argv, o);
  return child_.started();
}

void Background::Stop() {
  if (child_.started()) child_.Kill(SIGTERM);
  child_ = ChildProcess();
}

std::string ProgramPath() { return PINFLOW_BINARY; }
std::string SourceDir() { return PINFLOW_SOURCE_DIR; }

std::string FreshDataDir(const std::string& tag) {
  // The process id keeps concurrent benchmark processes apart; reusing a tag within one process
  // deletes the earlier folder.
  auto dir = std::filesystem::temp_directory_path() / ("pinflow_bench_" + std::to_string(getpid()) + "_" + tag);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace pf::bench
