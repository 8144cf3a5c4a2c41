#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace pf {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

// The engine's log. Lines go to stderr (unless quiet) and to every sink (the trace, tests).
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

using Sink = std::function<void(LogLevel, const std::string&)>;
int AddSink(Sink sink);
void RemoveSink(int id);
void SetQuiet(bool quiet);  // no stderr output (for the whole process)
}  // namespace Log

// Runs `body`; an error escaping it is logged as "WHERE: what" and raised again, for the
// operations that log their own faults before their caller's boundary sees them.
template <class F>
void LoggedAndRaised(std::string_view where, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Log::Error(std::string(where) + ": " + e.what());
    throw;
  }
}

}  // namespace pf
