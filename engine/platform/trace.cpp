#include "engine/platform/trace.hpp"

namespace pf::Trace {
namespace {
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace
void SetSink(Sink s) { sink() = std::move(s); }
bool Enabled() { return static_cast<bool>(sink()); }
void Record(const std::string& type, nlohmann::json fields) {
  if (sink()) sink()(type, std::move(fields));
}
}  // namespace pf::Trace
