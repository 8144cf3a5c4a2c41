#include "engine/platform/analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/trace.hpp"

namespace pf::Analytics {
namespace {
struct State {
  std::mutex mu;
  std::string dir, runId = "run", started;
  bool warned = false;
};
State& st() { return EngineContext::Current().shared<State>(); }
}  // namespace

void SetDataDir(const std::string& dir) {
  std::lock_guard lock(st().mu);
  st().dir = dir;
  st().warned = false;
}
void SetRunId(const std::string& id) {
  std::lock_guard lock(st().mu);
  st().runId = id;
}

namespace {
std::string IsoUtc(std::time_t t) {
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Sessions started so far in `dir`, raised by one and written back; 1 when there is no
// readable count (a first run, or a damaged file, which starts the count over).
uint64_t NextSessionNumber(const std::string& dir) {
  std::string path = dir + "/analytics_sessions";
  uint64_t n = 0;
  if (std::FILE* f = std::fopen(path.c_str(), "r")) {
    unsigned long long v = 0;
    if (std::fscanf(f, "%llu", &v) == 1) n = v;
    std::fclose(f);
  }
  ++n;
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
  std::string text = std::to_string(n) + "\n";
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    Log::Warning("analytics: cannot write " + path + "; sessions may repeat their number");
  }
  return n;
}
}  // namespace

void BeginSession(bool headless, uint64_t seed) {
  std::string dir;
  {
    std::lock_guard lock(st().mu);
    dir = st().dir;
  }
  uint64_t n = dir.empty() ? 1 : NextSessionNumber(dir);
  std::string id, started;
  if (headless) {
    // No clock and no chance: the seed and the count, and a start as many seconds after the
    // epoch as the count, so that later sessions start later.
    id = "seed-" + std::to_string(seed) + "-" + std::to_string(n);
    started = IsoUtc(static_cast<std::time_t>(n));
  } else {
    std::random_device rd;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%08x%08x", rd(), rd());
    id = hex;
    started = IsoUtc(std::time(nullptr));
  }
  std::lock_guard lock(st().mu);
  st().runId = id;
  st().started = started;
}
std::string SessionId() {
  std::lock_guard lock(st().mu);
  return st().runId;
}
std::string SessionStart() {
  std::lock_guard lock(st().mu);
  return st().started;
}

void Write(const std::string& channel, const std::string& name, const nlohmann::json& params,
           const std::string& kind) {
  Trace::Record("analytics", {{"channel", channel}, {"kind", kind}, {"name", name}, {"params", params}});
  std::lock_guard lock(st().mu);
  if (st().dir.empty()) return;
  std::string path = st().dir + "/analytics.jsonl";
  // Owner-only, like the store, whatever the umask or the directory's mode.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  nlohmann::json rec = {{"time", Time::unscaledTimeD.get()}, {"run", st().runId}, {"channel", channel},
                        {"kind", kind}, {"name", name}, {"params", params}};
  if (!st().started.empty()) rec["started"] = st().started;
  std::string line = rec.dump() + '\n';
  bool ok = fd >= 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  if (fd >= 0) ::close(fd);
  if (!ok) {
    if (!st().warned) Log::Warning("analytics: cannot write " + path);
    st().warned = true;
  }
}

void CustomEvent(const std::string& name, const nlohmann::json& params) { Write("engine", name, params); }

}  // namespace pf::Analytics
