#include "engine/platform/analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/trace.hpp"

namespace pf::Analytics {
namespace {
struct State {
  std::mutex mu;
  std::string dir, runId = "run";
  bool warned = false;
};
State& st() {
  static State s;
  return s;
}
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

void Write(const std::string& channel, const std::string& name, const nlohmann::json& params,
           const std::string& kind) {
  Trace::Record("analytics", {{"channel", channel}, {"kind", kind}, {"name", name}, {"params", params}});
  std::lock_guard lock(st().mu);
  if (st().dir.empty()) return;
  std::string path = st().dir + "/analytics.jsonl";
  // Owner-only, like the store, whatever the umask or the directory's mode.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  nlohmann::json rec = {{"time", Time::unscaledTimeD}, {"run", st().runId}, {"channel", channel},
                        {"kind", kind}, {"name", name}, {"params", params}};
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
