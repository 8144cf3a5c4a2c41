#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace pf {

// The headless trace: JSON Lines of what the game did. Subsystems write records through here;
// without a sink (window runs, most tests) nothing is written. The runner adds "t", "gt" and
// "frame" to every record.
namespace Trace {
using Sink = std::function<void(const std::string& type, nlohmann::json fields)>;
// Which record types the sink uses (empty: all of them).
using Wants = std::function<bool(std::string_view type)>;
void SetSink(Sink sink, Wants wants = {});  // empty sink: off
bool Enabled();
// Whether a record of `type` would be used: a caller that writes many records of one type
// (a sound on every ball contact) asks first and builds nothing when it would not be.
bool Wanted(std::string_view type);
void Record(const std::string& type, nlohmann::json fields);
}  // namespace Trace

}  // namespace pf
