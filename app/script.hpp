#pragma once
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"

namespace pf::app {

class Session;
class BoardWatch;

// ---- the script: JSON Lines, one action a line ----

struct ScriptAction {
  int line = 0;               // 1-based line of the script file
  std::optional<double> at;   // run-time seconds; none: right after the previous action
  std::string kind;           // the "do" value
  std::string target;         // press, tap, hold, call
  std::optional<Vec2> world;  // tap, hold
  int frames = 1;             // hold
  KeyCode key = KeyCode::None;
  std::string op;             // call
  int arg = 0;                // call
  double value = 1;           // time_scale
  std::string adAction;       // ad: earn, close, fail_load
  std::vector<std::string> components, objects;  // dump
  std::string waitType;                          // wait_for; wait_until: the condition
  std::optional<std::string> waitName;
  double timeout = 10;  // wait_for, seconds of run time
};

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// One line (already known not to be blank); throws ScriptError naming the line.
ScriptAction ParseScriptLine(const std::string& text, int line);
// Every line, validated before anything runs; blank lines are skipped.
std::vector<ScriptAction> ParseScript(std::istream& in);
std::vector<ScriptAction> LoadScript(const std::string& path);

// ---- scripted input: the headless run's input source ----

// Feeds the frame's input state from the script: a pointer press held for a number of
// frames, then released, and keys down for one frame. First of the engine's systems.
class ScriptInput : public EngineSystem {
 public:
  void BeginFrame() override;
  // Pointer down at `screen` in the next frame, held `frames` frames, up in the frame after.
  void Pointer(Vec2 screen, int frames);
  void Key(KeyCode key) { keys_.push_back(key); }
  bool pointerBusy() const { return plan_.has_value(); }

 private:
  struct Plan {
    Vec2 pos;
    int frames;
    int done = 0;
  };
  std::optional<Plan> plan_;
  std::vector<KeyCode> keys_;
};

// ---- the actions, shared by the script runner and the in-process test fixture ----

class ActionRunner {
 public:
  explicit ActionRunner(Session& session);

  // Pointer actions start in the next frame; each returns false (and logs a warning) when
  // the target cannot be found or has no place on screen.
  bool Press(const std::string& buttonPath);
  bool Tap(const std::string& path) { return Hold(path, 1); }
  bool TapWorld(Vec2 world) { return HoldWorld(world, 1); }
  bool Hold(const std::string& path, int frames);
  bool HoldWorld(Vec2 world, int frames);
  void Key(KeyCode key);
  // An operation on the first component of a type, or on the object at a path (its first
  // component that has the operation). False when neither is found.
  bool Call(const std::string& typeOrPath, const std::string& op, int arg = 0);
  void SetApplicationPaused(bool paused);
  void SetTimeScale(double value);
  // Answers the advertisement on screen through the ads SDK's script hook.
  bool Ad(const std::string& action);
  // Writes a state record to the trace and returns it.
  nlohmann::json Dump(const std::vector<std::string>& components, const std::vector<std::string>& objects);

  bool pointerBusy() const;
  ScriptInput& input() const;

 private:
  bool pointerAt(std::optional<Vec2> screen, int frames, const std::string& what);
  Session& session_;
};

// Runs a script's actions in order between frames of a headless run.
class ScriptExecutor {
 public:
  enum class State { Running, Done, Quit, WaitTimeout };
  ScriptExecutor(Session& session, std::vector<ScriptAction> actions);
  ~ScriptExecutor();
  // Runs every action that is due at the current run time; call before each frame.
  void Step();
  State state() const { return state_; }

 private:
  void run(const ScriptAction& a);
  Session& session_;
  ActionRunner runner_;
  std::vector<ScriptAction> actions_;
  size_t next_ = 0;
  State state_ = State::Running;
  // wait_for in progress
  int observer_ = 0;
  bool waiting_ = false, matched_ = false;
  double deadline_ = 0;
  std::unique_ptr<BoardWatch> watch_;  // wait_until in progress
};

}  // namespace pf::app
