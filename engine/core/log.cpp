#include "engine/core/log.hpp"

#include <cstdio>
#include <map>
#include <mutex>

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
struct State {
  std::recursive_mutex mu;
  std::map<int, Sink> sinks;
  int next = 1;
  bool quiet = false;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void Write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  std::string line(text);
  if (!s.quiet) std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), line.c_str());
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
void SetQuiet(bool quiet) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.quiet = quiet;
}
}  // namespace Log

}  // namespace pf
