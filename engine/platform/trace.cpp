#include "engine/platform/trace.hpp"

#include "engine/core/context.hpp"

namespace pf::Trace {
namespace {
struct TraceSink {
  Sink sink;
};
Sink& sink() { return EngineContext::Current().shared<TraceSink>().sink; }
}  // namespace
void SetSink(Sink s) { sink() = std::move(s); }
bool Enabled() { return static_cast<bool>(sink()); }
void Record(const std::string& type, nlohmann::json fields) {
  if (sink()) sink()(type, std::move(fields));
}
}  // namespace pf::Trace
