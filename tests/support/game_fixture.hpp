#pragma once
// The in-process game for tests: a headless session on a temporary data directory, driven
// frame by frame with the same actions a headless script uses, with the trace in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "app/session.hpp"
#include "app/state_dump.hpp"
#include "engine/core/log.hpp"
#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "tests/support/scratch.hpp"

namespace pf::test {

using json = nlohmann::json;

// What a run of the real `pinflow` program printed and returned.
struct ProgramResult {
  int exitCode = -1;  // 128 + signal when it was killed
  std::string out, err;
};

// A headless run of the real program: its exit code, stderr and the trace it wrote.
struct HeadlessResult {
  int exitCode = -1;
  std::string err;
  std::string traceText;    // the trace file as written
  std::vector<json> trace;  // its records, parsed
  std::vector<json> Records(const std::string& type) const;
};

// Whether a trace record is the game's typed record of a level's start or result (`event`:
// "started", "completed" or "failed") for level `level` (any level when < 0). Tests read
// outcomes from it, not from the analytics event names.
bool IsLevelRecord(const json& r, const std::string& event, int level = -1);

class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // ---- set before Start() ----
  std::string contentDir;                  // "": the project's content/; relative: under tests/
  std::string scenePath = "scenes/main.json";  // "": no scene (a test builds its objects in code)
  int hour = -1;                           // < 0: the real clock
  bool offline = false;
  uint64_t seed = 1;
  bool sqliteStore = false;  // the real SQLite store in the data directory, not a memory one
  double frameDt = 1.0 / 60.0;
  int screenWidth = 1080, screenHeight = 1920;
  int startLevel = 0;  // > 0: start at this board, as `--start-level` does

  // Builds the session (when not built yet) and loads the assets and the scene.
  void Start();
  // The session before Start(), for a test that adds objects or systems first.
  app::Session& session();

  // ---- driving the game ----
  void Frames(int n = 1);
  void Seconds(double s);  // as many frames as fill `s` seconds of run time
  // Each pointer action runs until the pointer is up again (two frames for a tap); a target
  // that cannot be found fails the test.
  void Tap(Vec2 world);
  void TapObject(const std::string& path);
  void Hold(const std::string& path, int frames);
  void HoldWorld(Vec2 world, int frames);
  void Press(const std::string& buttonPath);
  void Key(KeyCode key);  // down in the next frame (runs it)
  bool Call(const std::string& typeOrPath, const std::string& op, int arg = 0);
  json Dump(const std::vector<std::string>& components = {}, const std::vector<std::string>& objects = {});
  app::ActionRunner& actions();

  // ---- looking at it ----
  Engine& engine() { return session().engine(); }
  Scene& scene() { return session().engine().scene(); }
  GameObject* Find(const std::string& path);  // also "board:REL"
  template <class T>
  T* Component() {
    return scene().FindObjectOfType<T>();
  }
  // Trace records so far (all of them, or of one type), parsed.
  std::vector<json> Records(const std::string& type = "") const;
  const std::vector<std::string>& TraceLines() const;
  // How many level records of `event` (for `level`, or any) the trace has so far.
  int LevelRecords(const std::string& event, int level = -1) const;
  // Log lines so far, as "level: text".
  const std::vector<std::string>& LogLines() const { return logLines_; }
  bool LogContains(const std::string& text) const;

  // ---- files and the real program ----
  const std::filesystem::path& tempDir() const { return temp_.path(); }
  std::filesystem::path dataDir() const { return temp_ / "data"; }
  std::filesystem::path WriteFile(const std::string& name, const std::string& text);
  std::filesystem::path WriteScript(const std::vector<std::string>& lines, const std::string& name = "script.jsonl");
  // Runs `pinflow ARGS...` (no shell) and waits for it.
  ProgramResult RunProgram(const std::vector<std::string>& args);
  // `pinflow --headless --seed S --data-dir D --content C --script S --trace T ARGS...` with
  // this fixture's settings and a fresh data directory per call.
  HeadlessResult RunHeadless(const std::vector<std::string>& scriptLines, const std::vector<std::string>& extraArgs = {});

  // The shipped content's number of levels, read from its main scene (before any start).
  static int ShippedLevelCount();
  static std::string SourceDir();
  static std::string ProgramPath();
  std::string ResolvedContentDir() const;

 private:
  void untilPointerFree();
  TempDir temp_;
  std::unique_ptr<app::Session> session_;
  std::unique_ptr<app::ActionRunner> runner_;
  std::vector<std::string> logLines_;
  int logSink_ = 0;
  int runs_ = 0;
  bool started_ = false;
};

}  // namespace pf::test
