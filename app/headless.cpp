/*
 * Plays the game without a window: it checks the trace path and the whole script, starts a
 * Session, then advances it by a fixed frame time until something names a reason to stop. Each
 * turn of the loop steps the script first and runs the frame after it, so an action is seen by the
 * frame that follows. The reason goes into the closing trace record, the code to the caller.
 */
#include "app/headless.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/script.hpp"
#include "app/session.hpp"
#include "app/tools.hpp"
#include "app/trace_writer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/output_guard.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/trace.hpp"

namespace pf::app {

namespace {
// Compares files, not spelling, so "./a.jsonl" and "a.jsonl" match. A trace that does not exist
// yet gives false, and the error code keeps the call from throwing.
bool samePath(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}
}  // namespace

int RunHeadless(const RunOptions& options) {
  // The whole script is checked before the run starts: a bad line runs nothing.
  if (!options.trace.empty()) {
    std::string refusal = OutputGuard::Refusal(options.trace, options.dataDir.empty() ? DefaultDataDir() : options.dataDir,
                                               options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
    if (!refusal.empty()) {
      std::fprintf(stderr, "pinflow: will not write the trace there: %s\n", refusal.c_str());
      return kExitStartFailed;
    }
  }
  // Unset means no script, which differs from an empty one: an empty script ends the run on the
  // first turn as script_done.
  std::optional<std::vector<ScriptAction>> actions;
  if (!options.script.empty()) {
    if (!options.trace.empty() && samePath(options.script, options.trace)) {
      std::fprintf(stderr, "pinflow: the trace would overwrite the script '%s'\n", options.script.c_str());
      return kExitBadScript;
    }
    try {
      actions = LoadScript(options.script);
    } catch (const ScriptError& e) {
      if (e.line() > 0) std::fprintf(stderr, "pinflow: %s: %s\n", options.script.c_str(), e.what());
      else std::fprintf(stderr, "pinflow: %s\n", e.what());
      return kExitBadScript;
    }
  }

  std::optional<Session> session;
  try {
    session.emplace(options);
    session->Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow: %s\n", e.what());
    return kExitStartFailed;
  }

  std::optional<ScriptExecutor> script;
  if (actions) script.emplace(*session, std::move(*actions));
  const double dt = options.frameDt > 0 ? options.frameDt : 1.0 / 60.0;
  // Sixty steps of 1/60 may add up to just under 1.0; without this margin a one-second limit could
  // cost an extra frame.
  constexpr double kEps = 1e-9;
  const char* reason = nullptr;
  int code = kExitOk;
  while (!reason) {
    if (script) {
      script->Step();
      switch (script->state()) {
        case ScriptExecutor::State::Running: break;
        case ScriptExecutor::State::Done: reason = "script_done"; break;
        case ScriptExecutor::State::Quit: reason = "quit"; break;
        case ScriptExecutor::State::WaitTimeout:
          reason = "wait_timeout";
          code = kExitWaitTimeout;
          break;
      }
      if (reason) break;
    }
    if (Platform::quitRequested()) {
      reason = "quit";
      break;
    }
    if (options.maxSeconds > 0 && Time::unscaledTimeD + kEps >= options.maxSeconds) {
      reason = "max_seconds";
      break;
    }
    session->Frame(dt);
  }
  // Ending by the script's quit or a time limit is the player closing the game.
  if (code == kExitOk) session->Quit();
  // Comes after Quit, so the end record follows anything that quitting writes.
  Trace::Record("end", {{"reason", reason}});
  std::string traceError;
  bool traced = !session->trace() || session->trace()->CloseFile(traceError);
  session.reset();
  // A trace that could not be completed outranks the run's own result, even a wait timeout.
  if (!traced) {
    std::fprintf(stderr, "pinflow: %s\n", traceError.c_str());
    return kExitStartFailed;
  }
  return code;
}

}  // namespace pf::app
