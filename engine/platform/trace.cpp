/*
 * Passes trace records to a sink held by the current EngineContext, and drops them when there is
 * none.
 */
#include "engine/platform/trace.hpp"

#include "engine/core/context.hpp"

namespace pf::Trace {
namespace {
struct TraceSink {
  Sink sink;
  Wants wants;
};
TraceSink& current() { return EngineContext::Current().shared<TraceSink>(); }
Sink& sink() { return current().sink; }
}  // namespace
void SetSink(Sink s, Wants wants) {
  TraceSink& t = current();
  t.sink = std::move(s);
  // Turning the sink off also drops the filter, so no old one lingers.
  t.wants = t.sink ? std::move(wants) : Wants{};
}
bool Enabled() { return static_cast<bool>(sink()); }
bool Wanted(std::string_view type) {
  const TraceSink& t = current();
  // A sink without a filter wants every type.
  return t.sink && (!t.wants || t.wants(type));
}
void Record(const std::string& type, nlohmann::json fields) {
  if (sink()) sink()(type, std::move(fields));
}
}  // namespace pf::Trace
