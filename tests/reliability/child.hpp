#pragma once
// Runs a check in a forked child, where it may drop privileges or mount a private tmpfs
// without touching the test process or the host.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace pf::reliability {

struct ChildResult {
  bool ran = false;     // false: the child could not set up (see `why`), the check did not run
  bool passed = false;  // the check returned no failure
  std::string why;      // the check's failure, the setup failure, or how the child died
};

// `check` returns "" when all is well, else what went wrong. Exit codes: 0 pass, 1 fail,
// 2 setup impossible (privileges or namespaces not available here).
inline ChildResult RunInChild(const std::function<std::string(std::string& setupError)>& check) {
  int fds[2];
  if (::pipe(fds) != 0) return {false, false, "pipe failed"};
  pid_t pid = ::fork();
  if (pid < 0) return {false, false, "fork failed"};
  if (pid == 0) {
    ::close(fds[0]);
    std::string setup;
    std::string failure = check(setup);
    std::string msg = setup.empty() ? failure : setup;
    (void)!::write(fds[1], msg.data(), msg.size());
    ::_exit(!setup.empty() ? 2 : failure.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string msg;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) msg.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return {true, false, "child died of signal " + std::to_string(WTERMSIG(status)) + " " + msg};
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
  if (code == 2) return {false, false, msg};
  return {true, code == 0, msg};
}

inline bool writeText(const char* path, const std::string& text) {
  int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

// In the child: a private mount namespace (a user namespace too when not root) and a tmpfs
// of `bytes` at `dir`. "" on success, else why not.
inline std::string MountPrivateTmpfs(const std::string& dir, size_t bytes) {
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  if (uid != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("no user namespaces: ") + std::strerror(errno);
    writeText("/proc/self/setgroups", "deny");
    if (!writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "cannot map ids in the user namespace";
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("no mount namespace: ") + std::strerror(errno);
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("cannot make mounts private: ") + std::strerror(errno);
  std::string opts = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, opts.c_str()) != 0)
    return std::string("cannot mount tmpfs: ") + std::strerror(errno);
  return "";
}

}  // namespace pf::reliability
