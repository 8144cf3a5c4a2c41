#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pf {

// The headless trace: JSON Lines of what the game did. Subsystems write records through here;
// without a sink (window runs, most tests) nothing is written. The runner adds "t", "gt" and
// "frame" to every record.
namespace Trace {
using Sink = std::function<void(const std::string& type, nlohmann::json fields)>;
void SetSink(Sink sink);  // empty: off
bool Enabled();
void Record(const std::string& type, nlohmann::json fields);
}  // namespace Trace

}  // namespace pf
