// Preloaded into the program by the crash test: counts every write and sync to the store's
// files (prefs.db and its -wal, -journal) and kills the process with SIGKILL just before the
// one numbered PINFLOW_KILL_AT_WRITE. PINFLOW_WRITE_COUNT names a file that gets the count at
// a normal exit, so a first run can tell how many writes there are to kill at.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long gCount = 0;

long target() {
  static long t = [] {
    const char* v = std::getenv("PINFLOW_KILL_AT_WRITE");
    return v && *v ? std::atol(v) : -1L;
  }();
  return t;
}

bool isStoreFile(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* name = std::strrchr(path, '/');
  return name && std::strncmp(name, "/prefs.db", 9) == 0 && !std::strstr(name, ".corrupt-");
}

void hit(int fd) {
  if (!isStoreFile(fd)) return;
  if (++gCount == target()) ::raise(SIGKILL);
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

struct Report {
  ~Report() {
    if (const char* f = std::getenv("PINFLOW_WRITE_COUNT"); f && *f)
      if (FILE* out = std::fopen(f, "w")) {
        std::fprintf(out, "%ld\n", gCount);
        std::fclose(out);
      }
  }
} gReport;

}  // namespace

extern "C" {
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static auto f = real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  hit(fd);
  return f(fd, buf, n, at);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto f = real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  hit(fd);
  return f(fd, buf, n, at);
}
ssize_t write(int fd, const void* buf, size_t n) {
  static auto f = real<ssize_t (*)(int, const void*, size_t)>("write");
  hit(fd);
  return f(fd, buf, n);
}
int fsync(int fd) {
  static auto f = real<int (*)(int)>("fsync");
  hit(fd);
  return f(fd);
}
int fdatasync(int fd) {
  static auto f = real<int (*)(int)>("fdatasync");
  hit(fd);
  return f(fd);
}
int ftruncate64(int fd, off64_t size) {
  static auto f = real<int (*)(int, off64_t)>("ftruncate64");
  hit(fd);
  return f(fd, size);
}
}
