#include "engine/platform/analytics.hpp"

#include <fstream>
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
  std::ofstream out(st().dir + "/analytics.jsonl", std::ios::app);
  if (!out) {
    if (!st().warned) Log::Warning("analytics: cannot write " + st().dir + "/analytics.jsonl");
    st().warned = true;
    return;
  }
  nlohmann::json rec = {{"time", Time::unscaledTimeD}, {"run", st().runId}, {"channel", channel},
                        {"kind", kind}, {"name", name}, {"params", params}};
  out << rec.dump() << '\n';
}

void CustomEvent(const std::string& name, const nlohmann::json& params) { Write("engine", name, params); }

}  // namespace pf::Analytics
