#include "engine/core/log.hpp"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/core/context.hpp"

namespace pf {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

namespace Log {
namespace {
// The sinks go with the game being run (a test's sink and the trace of a run on one thread
// never see a game on another); stderr is one for the process.
struct State {
  std::recursive_mutex mu;
  std::map<int, Sink> sinks;
  int next = 1;
};
State& state() { return EngineContext::Current().shared<State>(); }
std::atomic<bool> quietLog{false};
}  // namespace

void Write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  std::string line(text);
  if (!quietLog) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
  for (auto& [id, sink] : s.sinks) sink(level, line);
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

int AddSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  int id = s.next++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}
void RemoveSink(int id) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.sinks.erase(id);
}
void SetQuiet(bool quiet) { quietLog = quiet; }
}  // namespace Log

}  // namespace pf
