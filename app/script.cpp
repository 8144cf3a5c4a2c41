/*
 * Turns a JSON Lines script into a list of actions and plays them against a running session. The
 * text is parsed and checked in full first, and a fault there throws ScriptError. After that
 * ScriptExecutor::Step, called before each frame, walks the list, and ActionRunner carries the
 * actions out. Presses and keys are queued in ScriptInput, which feeds them to the engine's input
 * at the start of a frame; the executor holds back while a press is unfinished, so actions do not
 * overlap it. An action that finds no target logs a warning and the script goes on.
 */
#include "app/script.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <set>

#include "app/session.hpp"
#include "app/solve_watch.hpp"
#include "app/state_dump.hpp"
#include "engine/platform/trace.hpp"
#include "app/trace_writer.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/script_hooks.hpp"

namespace pf::app {
namespace {

using json = nlohmann::json;

// Keys each action may carry besides "at" and "do".
const std::map<std::string, std::set<std::string>>& actionKeys() {
  // Lists the keys an action may carry, not those it must; ParseScriptLine checks the required
  // ones. A new action needs an entry here, a branch there, and one in ScriptExecutor::run, or in
  // Step if it waits or ends the script.
  static const std::map<std::string, std::set<std::string>> keys = {
      {"press", {"target"}},
      {"tap", {"target", "world"}},
      {"hold", {"target", "world", "frames"}},
      {"key", {"key"}},
      {"call", {"target", "op", "arg"}},
      {"pause_app", {}},
      {"resume_app", {}},
      {"time_scale", {"value"}},
      {"ad", {"action"}},
      {"dump", {"components", "objects"}},
      {"wait_for", {"type", "name", "timeout"}},
      {"wait_until", {"until", "timeout"}},
      {"quit", {}},
  };
  return keys;
}

// Reads typed values from one action and throws with its line number when one is wrong. It holds a
// reference, so the JSON must outlive it. number and integer do not test for the key: callers ask
// has() first, because indexing a const object with a missing key is undefined.
struct LineReader {
  const json& j;
  int line;
  [[noreturn]] void fail(const std::string& msg) const { throw ScriptError(line, msg); }
  bool has(const char* k) const { return j.contains(k); }
  std::string str(const char* k) const {
    if (!has(k)) fail(std::string("missing \"") + k + "\"");
    if (!j[k].is_string()) fail(std::string("\"") + k + "\" must be a string");
    std::string s = j[k].get<std::string>();
    if (s.empty()) fail(std::string("\"") + k + "\" must not be empty");
    return s;
  }
  double number(const char* k) const {
    if (!j[k].is_number()) fail(std::string("\"") + k + "\" must be a number");
    double d = j[k].get<double>();
    if (!std::isfinite(d) || d < 0) fail(std::string("\"") + k + "\" must be a number of 0 or more");
    return d;
  }
  int integer(const char* k, int min) const {
    // Looks at the JSON type, so 2.0 is refused although its value is whole.
    if (!j[k].is_number_integer()) fail(std::string("\"") + k + "\" must be an integer");
    // Read as 64 bits so that the range is tested before the value is narrowed to int.
    auto v = j[k].get<int64_t>();
    if (v < min || v > 1000000000) fail(std::string("\"") + k + "\" is out of range");
    return static_cast<int>(v);
  }
  std::vector<std::string> strings(const char* k) const {
    std::vector<std::string> out;
    // An absent list and an empty one mean the same to the caller.
    if (!has(k)) return out;
    if (!j[k].is_array()) fail(std::string("\"") + k + "\" must be an array of strings");
    for (auto& e : j[k]) {
      if (!e.is_string() || e.get<std::string>().empty())
        fail(std::string("\"") + k + "\" must be an array of strings");
      out.push_back(e.get<std::string>());
    }
    return out;
  }
  // "target" or "world" (exactly one), for pointer actions.
  void place(ScriptAction& a) const {
    bool t = has("target"), w = has("world");
    // Equal means both or neither, and either case is an error.
    if (t == w) fail("needs exactly one of \"target\" and \"world\"");
    if (t) {
      a.target = str("target");
      return;
    }
    const json& v = j["world"];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
        !std::isfinite(v[0].get<double>()) || !std::isfinite(v[1].get<double>()))
      fail("\"world\" must be [x, y]");
    a.world = Vec2{v[0].get<float>(), v[1].get<float>()};
  }
};

}  // namespace

// ---- parsing ----

ScriptAction ParseScriptLine(const std::string& text, int line) {
  // With exceptions switched off, bad syntax gives a discarded value, which can then be reported
  // with its line number.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) throw ScriptError(line, "not valid JSON");
  if (!j.is_object()) throw ScriptError(line, "an action must be a JSON object");
  LineReader r{j, line};
  ScriptAction a;
  a.line = line;
  a.kind = r.str("do");
  auto allowed = actionKeys().find(a.kind);
  if (allowed == actionKeys().end()) r.fail("unknown action \"" + a.kind + "\"");
  // Refusing unknown keys turns a misspelt optional key, such as "timeot", into an error;
  // otherwise the default would apply unnoticed.
  for (auto& [k, v] : j.items())
    if (k != "at" && k != "do" && !allowed->second.count(k))
      r.fail("unknown key \"" + k + "\" for \"" + a.kind + "\"");
  // Without "at" an action is due as soon as the one before it is over.
  if (r.has("at")) a.at = r.number("at");

  const std::string& k = a.kind;
  if (k == "press") {
    a.target = r.str("target");
  } else if (k == "tap") {
    r.place(a);
  } else if (k == "hold") {
    r.place(a);
    if (!r.has("frames")) r.fail("missing \"frames\"");
    a.frames = r.integer("frames", 1);
  } else if (k == "key") {
    std::string key = r.str("key");
    if (key == "Escape") a.key = KeyCode::Escape;
    else if (key == "Space") a.key = KeyCode::Space;
    else r.fail("unknown key \"" + key + "\" (Escape or Space)");
  } else if (k == "call") {
    a.target = r.str("target");
    a.op = r.str("op");
    if (r.has("arg")) a.arg = r.integer("arg", -1000000000);
  } else if (k == "time_scale") {
    if (!r.has("value")) r.fail("missing \"value\"");
    a.value = r.number("value");
  } else if (k == "ad") {
    a.adAction = r.str("action");
    if (a.adAction != "earn" && a.adAction != "close" && a.adAction != "fail_load")
      r.fail("unknown ad answer \"" + a.adAction + "\" (earn, close or fail_load)");
  } else if (k == "dump") {
    a.components = r.strings("components");
    a.objects = r.strings("objects");
  } else if (k == "wait_for" || k == "wait_until") {
    if (k == "wait_for") {
      a.waitType = r.str("type");
      if (r.has("name")) a.waitName = r.str("name");
    } else {
      a.waitType = r.str("until");
      // Step dereferences the result of BoardConditionNamed without a test, and relies on this
      // check.
      if (!BoardConditionNamed(a.waitType)) r.fail("unknown condition \"" + a.waitType + "\" (started or settled)");
    }
    if (r.has("timeout")) {
      a.timeout = r.number("timeout");
      // A wait_for with no time would run out in the same Step that began it, before any frame had
      // run.
      if (a.timeout <= 0) r.fail("\"timeout\" must be more than 0");
    }
  }
  return a;
}

std::vector<ScriptAction> ParseScript(std::istream& in) {
  std::vector<ScriptAction> out;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    // Blank lines are counted though they are skipped, so the numbers in messages match the file.
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    out.push_back(ParseScriptLine(text, line));
  }
  return out;
}

std::vector<ScriptAction> LoadScript(const std::string& path) {
  std::error_code ec;
  // Tested first because on some platforms a directory opens as a stream and fails only when read.
  if (std::filesystem::is_directory(path, ec)) throw ScriptError(0, "the script '" + path + "' is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(0, "cannot read the script '" + path + "'");
  // Read with a bound: a device or a pipe (/dev/zero) may never end.
  constexpr std::streamsize kMaxScriptBytes = 16 << 20;
  std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
  // Asks for one byte more than the limit: getting it proves the script too long, while a file of
  // exactly 16 MiB passes. A shorter file sets the stream's eof and fail bits but not bad, which
  // is why only bad() counts as a read error.
  in.read(text.data(), kMaxScriptBytes + 1);
  if (in.bad()) throw ScriptError(0, "cannot read the script '" + path + "'");
  if (in.gcount() > kMaxScriptBytes) throw ScriptError(0, "the script '" + path + "' is longer than 16 MiB");
  text.resize(static_cast<size_t>(in.gcount()));
  std::istringstream lines(text);
  return ParseScript(lines);
}

// ---- scripted input ----

void ScriptInput::BeginFrame() {
  Input::BeginFrame();
  for (KeyCode k : keys_) Input::PressKey(k);
  keys_.clear();
  if (!plan_) return;
  Input::SetPointer(plan_->pos);
  // A plan lasts frames + 1 calls. With frames 1, the first call presses and the second releases;
  // with frames 3, the first presses, two more keep the pointer down and the fourth releases.
  if (plan_->done == 0) Input::PressPointer();
  else if (plan_->done == plan_->frames) Input::ReleasePointer();
  // Compares the count from before the increment, so the plan is cleared in the same call that
  // released the pointer.
  if (plan_->done++ == plan_->frames) plan_.reset();
}

// Replaces a plan in progress, so Step asks pointerBusy first. A count below 1 is raised to 1,
// because with 0 the plan would press and be cleared without a release.
void ScriptInput::Pointer(Vec2 screen, int frames) { plan_ = Plan{screen, frames < 1 ? 1 : frames}; }

// ---- actions ----

ActionRunner::ActionRunner(Session& session) : session_(session) {}

ScriptInput& ActionRunner::input() const {
  auto* in = session_.engine().system<ScriptInput>();
  if (!in) throw std::logic_error("the session has no scripted input (not headless)");
  return *in;
}

bool ActionRunner::pointerBusy() const { return input().pointerBusy(); }

// The common end of the pointer actions. True means only that the press is queued; ScriptInput
// plays it over the following frames.
bool ActionRunner::pointerAt(std::optional<Vec2> screen, int frames, const std::string& what) {
  if (!screen) {
    Log::Warning("script: " + what + " has no place on screen; nothing pressed");
    return false;
  }
  input().Pointer(*screen, frames);
  return true;
}

// Aims at the centre of the object's rectangle on screen, while Hold aims at the centre of its
// collider and converts that from world to screen.
bool ActionRunner::Press(const std::string& buttonPath) {
  Scene& scene = session_.engine().scene();
  GameObject* o = ResolvePath(scene, buttonPath);
  if (!o) {
    Log::Warning("script: press: no object at '" + buttonPath + "'");
    return false;
  }
  return pointerAt(ScreenRectCentre(*o), 1, "press '" + buttonPath + "'");
}

bool ActionRunner::Hold(const std::string& path, int frames) {
  Scene& scene = session_.engine().scene();
  GameObject* o = ResolvePath(scene, path);
  if (!o) {
    Log::Warning("script: no object at '" + path + "'");
    return false;
  }
  std::optional<Vec2> centre = ColliderCentre(*o);
  if (!centre) {
    Log::Warning("script: '" + path + "' has no collider");
    return false;
  }
  return pointerAt(WorldToScreen(scene, *centre), frames, "'" + path + "'");
}

bool ActionRunner::HoldWorld(Vec2 world, int frames) {
  return pointerAt(WorldToScreen(session_.engine().scene(), world), frames, "the world point");
}

void ActionRunner::Key(KeyCode key) { input().Key(key); }

// The text is tried as a registered type name first, and as an object path only if no such type
// exists. By path, the first component of the object that has the operation is taken.
bool ActionRunner::Call(const std::string& typeOrPath, const std::string& op, int arg) {
  Scene& scene = session_.engine().scene();
  Component* target = nullptr;
  if (Registry::Find(typeOrPath)) {
    target = FindComponentOfType(scene, typeOrPath);
  } else if (GameObject* o = ResolvePath(scene, typeOrPath)) {
    for (auto& c : o->components())
      if (c->type().findOp(op)) {
        target = c.get();
        break;
      }
  }
  if (!target) {
    Log::Warning("script: call: nothing at '" + typeOrPath + "' has the operation " + op);
    return false;
  }
  // Only the lookup by type can fail here; the lookup by path has already picked a component with
  // the operation.
  if (!target->type().findOp(op)) {
    Log::Warning("script: call: " + target->typeName() + " has no operation " + op);
    return false;
  }
  // An operation that throws is logged like any other fault of the game; the run goes on.
  Scene::Guard(target, op.c_str(), [&] { target->CallOperation(op, arg); });
  // Says that the operation was found and called, not that it ended without a fault.
  return true;
}

void ActionRunner::SetApplicationPaused(bool paused) { session_.engine().SetApplicationPaused(paused); }

// The script's own times and timeouts are read from Time::unscaledTimeD.
void ActionRunner::SetTimeScale(double value) { Time::timeScale = static_cast<float>(value); }

bool ActionRunner::Ad(const std::string& action) {
  if (ScriptHooks::Call("ad", action)) return true;
  Log::Warning("script: ad " + action + ": no advertisement answered");
  return false;
}

json ActionRunner::Dump(const std::vector<std::string>& components, const std::vector<std::string>& objects) {
  // The state goes into the trace and back to the caller; the executor drops the return value, so
  // a script's dump is found in the trace.
  json st = DumpState(session_.engine().scene(), session_.trace(), components, objects);
  Trace::Record("state", st);
  return st;
}

// ---- the executor ----

ScriptExecutor::ScriptExecutor(Session& session, std::vector<ScriptAction> actions)
    : session_(session), runner_(session), actions_(std::move(actions)) {}

ScriptExecutor::~ScriptExecutor() {
  if (observer_ && session_.trace()) session_.trace()->Unobserve(observer_);
}

// Runs everything that is due and returns when something needs a later frame: an open wait, a busy
// pointer or an "at" still ahead. Several actions can therefore run before the same frame. Once
// the state has left Running, further calls do nothing.
void ScriptExecutor::Step() {
  constexpr double kEps = 1e-9;  // frame times add up in doubles
  while (state_ == State::Running) {
    const double now = Time::unscaledTimeD;
    if (waiting_) {
      // Polls for wait_until only; a wait_for has no watch and gets matched_ from its observer.
      if (watch_ && !matched_) matched_ = watch_->Check(session_.engine().scene());
      // The match is looked at before the deadline, so one that arrives just as the time runs out
      // still counts.
      if (!matched_ && now + kEps < deadline_) return;
      watch_.reset();
      if (session_.trace()) session_.trace()->Unobserve(observer_);
      observer_ = 0;
      waiting_ = false;
      if (!matched_) {
        const ScriptAction& a = actions_[next_];
        if (a.kind == "wait_until")
          Log::Warning("script: line " + std::to_string(a.line) + ": the board was not " + a.waitType +
                       " within " + std::to_string(a.timeout) + " s");
        else
          Log::Warning("script: line " + std::to_string(a.line) + ": no " + a.waitType + " record" +
                       (a.waitName ? " named " + *a.waitName : std::string()) + " within " +
                       std::to_string(a.timeout) + " s");
        state_ = State::WaitTimeout;
        return;
      }
      // The wait stayed the current action until here, which is how the warning above finds its
      // line.
      ++next_;
      continue;
    }
    if (runner_.pointerBusy()) return;  // the previous press, tap or hold is not over yet
    // Comes after the pointer test, so a script that ends in a tap is not done until the release
    // has been played.
    if (next_ == actions_.size()) {
      state_ = State::Done;
      return;
    }
    const ScriptAction& a = actions_[next_];
    // "at" is an earliest time on the run's clock, not a delay. An action at 2.0 after a wait that
    // ended at 3.5 runs at 3.5.
    if (a.at && now + kEps < *a.at) return;
    if (a.kind == "wait_until") {
      waiting_ = true;
      deadline_ = now + a.timeout;
      watch_ = std::make_unique<BoardWatch>(*BoardConditionNamed(a.waitType));
      // Checked at once, so a board already in the wanted condition costs no frame; the next turn
      // of the loop closes the wait.
      matched_ = watch_->Check(session_.engine().scene());
      continue;
    }
    if (a.kind == "wait_for") {
      waiting_ = true;
      matched_ = false;
      deadline_ = now + a.timeout;
      TraceWriter* trace = session_.trace();
      // Without a trace there is nothing to observe, and the wait can end only at its deadline.
      if (trace)
        observer_ = trace->Observe([this, type = a.waitType, name = a.waitName](const TraceWriter::Record& r) {
          if (r.value("type", "") != type) return;
          if (name) {
            bool hit = false;
            // Records keep their name under different keys, so each of these is tried and one
            // equal string is enough.
            for (const char* k : {"name", "cue", "event", "action", "text", "path"})
              if (auto it = r.find(k); it != r.end() && it->is_string() && *it == *name) hit = true;
            if (!hit) return;
          }
          // Only sets the flag; Step ends the wait when it next looks.
          matched_ = true;
        }, {a.waitType});
      continue;
    }
    // Moved on before the action runs, so an action is started only once.
    ++next_;
    if (a.kind == "quit") {
      state_ = State::Quit;
      return;
    }
    run(a);
  }
}

// Ignores the runner's results, since a failed action has already logged its warning. The two
// waits and quit never arrive here, because they change the executor's state and Step handles them
// itself.
void ScriptExecutor::run(const ScriptAction& a) {
  const std::string& k = a.kind;
  if (k == "press") runner_.Press(a.target);
  else if (k == "tap" || k == "hold") {
    // A tap is a hold of one frame.
    int frames = k == "tap" ? 1 : a.frames;
    if (a.world) runner_.HoldWorld(*a.world, frames);
    else runner_.Hold(a.target, frames);
  } else if (k == "key") runner_.Key(a.key);
  else if (k == "call") runner_.Call(a.target, a.op, a.arg);
  else if (k == "pause_app") runner_.SetApplicationPaused(true);
  else if (k == "resume_app") runner_.SetApplicationPaused(false);
  else if (k == "time_scale") runner_.SetTimeScale(a.value);
  else if (k == "ad") runner_.Ad(a.adAction);
  else if (k == "dump") runner_.Dump(a.components, a.objects);
}

}  // namespace pf::app
