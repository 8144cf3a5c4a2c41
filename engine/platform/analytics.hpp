#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pf {

// The engine's analytics channel: custom events with named values. Each event goes to the
// trace and, when a data directory is set, to analytics.jsonl there (one JSON object a line,
// with its time and the run's id).
namespace Analytics {
void SetDataDir(const std::string& dir);  // empty: no file
void SetRunId(const std::string& id);
// Starts this run's session: counts it in the data directory (file "analytics_sessions") and
// gives it an identifier (the records' "run") and a wall-clock start (their "started"). A
// headless run derives both from its seed and that count, so a fresh data directory gets the
// same file every time; a window run gets a random identifier and the real clock.
void BeginSession(bool headless, uint64_t seed);
std::string SessionId();
std::string SessionStart();
void CustomEvent(const std::string& name, const nlohmann::json& params);
// Writes one record of another channel (the analytics SDK) the same way. `kind` is "event"
// for an event and "setting" for a setting the SDK was given (collection, user properties,
// session time-out).
void Write(const std::string& channel, const std::string& name, const nlohmann::json& params,
           const std::string& kind = "event");
}  // namespace Analytics

}  // namespace pf
