/*
 * Gives each test a game session it can step by hand, and runs of the real program in a child
 * process. In process, the first call that needs the session builds it together with its action
 * runner, copying the fixture's settings at that moment; from then on time moves only as frames
 * are run. Log lines come in through a sink and trace records through the session's kept lines, so
 * checks read them without files. Child runs share nothing with that session but the settings and
 * the temporary directory, and their output is read back from files once the process has ended.
 */
#include "tests/support/game_fixture.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/trace_writer.hpp"
#include "engine/platform/process.hpp"
#include "engine/prefs/player_prefs.hpp"

namespace pf::test {
namespace {

// A file that cannot be opened gives an empty string, so a run that wrote no trace ends up with no
// records and raises no error here.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parsing with exceptions off keeps a malformed line as a discarded value, so a trace cut short by
// a killed run can still be examined. Blank lines are dropped.
std::vector<json> parseLines(const std::string& text) {
  std::vector<json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) out.push_back(json::parse(line, nullptr, false));
  return out;
}

// An empty type passes everything through, discarded values included; a named type keeps only
// objects, so malformed lines fall out.
std::vector<json> ofType(const std::vector<json>& all, const std::string& type) {
  std::vector<json> out;
  for (auto& r : all)
    if (type.empty() || (r.is_object() && r.value("type", "") == type)) out.push_back(r);
  return out;
}

}  // namespace

// A record without a level reads as -1, which cannot equal a requested level of 0 or more.
bool IsLevelRecord(const json& r, const std::string& event, int level) {
  return r.is_object() && r.value("type", "") == "level" && r.value("event", "") == event &&
         (level < 0 || r.value("level", -1) == level);
}

std::vector<json> HeadlessResult::Records(const std::string& type) const { return ofType(trace, type); }

GameTest::GameTest() {
  std::filesystem::create_directories(dataDir());
  Log::SetQuiet(true);
  logSink_ = Log::AddSink([this](LogLevel level, const std::string& text) {
    logLines_.push_back(std::string(LogLevelName(level)) + ": " + text);
  });
}

// The runner was built on the session, so it goes first. The sink goes after both, because its
// lambda writes to logLines_ through this and lines logged during the teardown are still
// collected.
GameTest::~GameTest() {
  runner_.reset();
  session_.reset();
  Log::RemoveSink(logSink_);
  Log::SetQuiet(false);
}

std::string GameTest::SourceDir() { return PINFLOW_SOURCE_DIR; }
std::string GameTest::ProgramPath() { return PINFLOW_BINARY; }

int GameTest::ShippedLevelCount() {
  std::ifstream in(SourceDir() + "/content/scenes/main.json");
  json scene = json::parse(in);
  // Depth-first search that returns 0 for "not here", so a count of 0 in the scene also reads as
  // not found. It is a std::function because the lambda has to call itself by name.
  std::function<int(const json&)> find = [&](const json& o) {
    for (auto& c : o.value("components", json::array()))
      if (c.value("type", "") == "GameManager") return c.at("numberOfLevels").get<int>();
    for (auto& child : o.value("children", json::array()))
      if (int n = find(child)) return n;
    return 0;
  };
  for (auto& o : scene.at("objects"))
    if (int n = find(o)) return n;
  ADD_FAILURE() << "no GameManager in the main scene";
  return 0;
}

std::string GameTest::ResolvedContentDir() const {
  if (contentDir.empty()) return SourceDir() + "/content";
  if (std::filesystem::path(contentDir).is_absolute()) return contentDir;
  return SourceDir() + "/tests/" + contentDir;
}

// Changing a setting such as seed or startLevel after the first call has no effect on the session,
// and Find, actions and Frames all count as that call. frameDt is the exception, since Frames and
// Seconds read it afresh.
app::Session& GameTest::session() {
  if (!session_) {
    app::RunOptions o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dataDir().string();
    o.contentDir = ResolvedContentDir();
    o.scene = scenePath;
    o.frameDt = frameDt;
    o.hour = hour;
    o.offline = offline;
    o.width = screenWidth;
    o.height = screenHeight;
    o.startLevel = startLevel;
    session_ = std::make_unique<app::Session>(o);
    session_->trace()->KeepLines(true);
    // The session opens the SQLite store; a test that did not ask for it gets a memory one.
    if (!sqliteStore) {
      PlayerPrefs::Use(std::make_shared<MemoryStore>());
      app::Session::StartAtLevel(startLevel);  // into the store the test plays on
    }
    runner_ = std::make_unique<app::ActionRunner>(*session_);
  }
  return *session_;
}

app::ActionRunner& GameTest::actions() {
  // Called for its effect: it builds the runner along with the session.
  session();
  return *runner_;
}

void GameTest::Start() {
  ASSERT_FALSE(started_) << "Start() runs once";
  started_ = true;
  session().Start();
}

void GameTest::Frames(int n) {
  for (int i = 0; i < n; ++i) session().Frame(frameDt);
}

void GameTest::Seconds(double s) {
  // The 1e-9 slack absorbs rounding in the summed frame times. With frames of 1/60 s, Seconds(1)
  // should take 60, and a sum a hair under the end would otherwise add a 61st. A span shorter than
  // a frame still runs a whole one.
  const double end = Time::unscaledTimeD + s;
  while (Time::unscaledTimeD + 1e-9 < end) session().Frame(frameDt);
}

void GameTest::untilPointerFree() {
  // The guard ends the wait after 100000 frames, so a pointer that stays busy cannot hang the
  // test.
  for (int guard = 0; actions().pointerBusy() && guard < 100000; ++guard) Frames(1);
}

void GameTest::Tap(Vec2 world) { HoldWorld(world, 1); }
void GameTest::TapObject(const std::string& path) { Hold(path, 1); }

void GameTest::Hold(const std::string& path, int frames) {
  // Waiting first keeps this hold from overlapping an earlier one; waiting afterwards means the
  // caller sees the state after the release.
  untilPointerFree();
  EXPECT_TRUE(actions().Hold(path, frames)) << "nothing to tap at '" << path << "'";
  untilPointerFree();
}

void GameTest::HoldWorld(Vec2 world, int frames) {
  untilPointerFree();
  EXPECT_TRUE(actions().HoldWorld(world, frames)) << "no camera to tap (" << world.x << ", " << world.y << ")";
  untilPointerFree();
}

void GameTest::Press(const std::string& buttonPath) {
  untilPointerFree();
  EXPECT_TRUE(actions().Press(buttonPath)) << "no button to press at '" << buttonPath << "'";
  untilPointerFree();
}

void GameTest::Key(KeyCode key) {
  actions().Key(key);
  Frames(1);
}

bool GameTest::Call(const std::string& typeOrPath, const std::string& op, int arg) {
  return actions().Call(typeOrPath, op, arg);
}

json GameTest::Dump(const std::vector<std::string>& components, const std::vector<std::string>& objects) {
  return actions().Dump(components, objects);
}

GameObject* GameTest::Find(const std::string& path) { return app::ResolvePath(scene(), path); }

const std::vector<std::string>& GameTest::TraceLines() const {
  // A const method cannot build the session, so before there is one it returns a reference to this
  // lasting empty list.
  static const std::vector<std::string> none;
  return session_ ? session_->trace()->lines() : none;
}

std::vector<json> GameTest::Records(const std::string& type) const {
  // The whole trace is parsed again on each call, and unlike parseLines a malformed line throws.
  std::vector<json> all;
  for (auto& line : TraceLines()) all.push_back(json::parse(line));
  return ofType(all, type);
}

int GameTest::LevelRecords(const std::string& event, int level) const {
  int n = 0;
  for (auto& r : Records("level")) n += IsLevelRecord(r, event, level);
  return n;
}

bool GameTest::LogContains(const std::string& text) const {
  for (auto& l : logLines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::filesystem::path GameTest::WriteFile(const std::string& name, const std::string& text) {
  // The name may contain directories: "data/services.json" lands in dataDir(). An existing file is
  // replaced, and the temporary stream closes before the return, so the text can be read at once.
  std::filesystem::path p = temp_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::filesystem::path GameTest::WriteScript(const std::vector<std::string>& lines, const std::string& name) {
  std::string text;
  for (auto& l : lines) text += l + "\n";
  return WriteFile(name, text);
}

ProgramResult GameTest::RunProgram(const std::vector<std::string>& args) {
  // The number keeps the output files of successive runs apart.
  const int n = ++runs_;
  const std::filesystem::path outPath = temp_ / ("run" + std::to_string(n) + ".out");
  const std::filesystem::path errPath = temp_ / ("run" + std::to_string(n) + ".err");
  std::vector<std::string> argv = {ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  SpawnOptions o;
  o.stdinPath = "/dev/null";
  o.stdoutPath = outPath.string();
  o.stderrPath = errPath.string();
  ProgramResult r;
  ChildProcess child(argv, o);
  // When the process does not start, the result keeps its exit code of -1 and empty output.
  if (!child.started()) {
    ADD_FAILURE() << child.error();
    return r;
  }
  r.exitCode = child.Wait();
  r.out = readFile(outPath);
  r.err = readFile(errPath);
  return r;
}

HeadlessResult GameTest::RunHeadless(const std::vector<std::string>& scriptLines,
                                     const std::vector<std::string>& extraArgs) {
  // Must equal the number RunProgram takes when it increments runs_, so that script1, trace1,
  // data1 and run1.out belong together. A test can therefore fill data1 before its first run.
  const int n = runs_ + 1;
  auto script = WriteScript(scriptLines, "script" + std::to_string(n) + ".jsonl");
  auto trace = temp_ / ("trace" + std::to_string(n) + ".jsonl");
  auto data = temp_ / ("data" + std::to_string(n));
  std::vector<std::string> args = {"--headless", "--seed", std::to_string(seed), "--data-dir", data.string(),
                                   "--content", ResolvedContentDir(), "--script", script.string(),
                                   "--trace", trace.string()};
  if (hour >= 0) args.insert(args.end(), {"--hour", std::to_string(hour)});
  if (offline) args.push_back("--offline");
  // Settings not passed above, such as startLevel, frameDt and scenePath, reach the program only
  // if the caller gives them here.
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  ProgramResult p = RunProgram(args);
  HeadlessResult r;
  r.exitCode = p.exitCode;
  r.err = p.err;
  r.traceText = readFile(trace);
  r.trace = parseLines(r.traceText);
  return r;
}

}  // namespace pf::test
