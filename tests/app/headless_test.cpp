// Headless runs end to end: the script runner in-process on a scene with a test component,
// and the real program on a tiny content folder.
#include <gtest/gtest.h>

#include <fstream>

#include "app/tools.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/trace.hpp"
#include "tests/support/game_fixture.hpp"

using namespace pf;

namespace {

// Writes a sound record once game time reaches `tickAt`, and another on its operation.
struct TraceProbe : Component {
  float tickAt = 1;
  int chimes = 0;
  bool ticked = false;
  void Update() override {
    // The small margin absorbs rounding in the summed frame times; without it a tick due at 0.5
    // could slip by one frame. The flag keeps it to one record.
    if (!ticked && Time::timeD + 1e-9 >= tickAt) {
      ticked = true;
      Trace::Record("sound", {{"cue", "tick"}});
    }
  }
  void Chime() {
    // Counted as well as traced, so a test can check the call through a dump and through the sound
    // records.
    ++chimes;
    Trace::Record("sound", {{"cue", "chime"}});
  }
};
// The names given here are those that the script's "call" and "dump" actions use.
PF_REGISTER_COMPONENT(TraceProbe, [](auto& t) {
  t.field("tickAt", &TraceProbe::tickAt);
  t.field("chimes", &TraceProbe::chimes);
  t.op("Chime", &TraceProbe::Chime);
});

class HeadlessTest : public test::GameTest {
 protected:
  // The default for the tests here; one that needs other content changes contentDir before it runs
  // the program.
  HeadlessTest() { contentDir = "app/fixtures/tiny"; }

  // One finished run, kept both as parsed records and as raw text, because key order and number
  // format can be checked only in the text.
  struct Run {
    int exitCode;
    std::vector<json> trace;
    std::string text;
    // Keeps the order of the trace, so an index counts records of that type.
    std::vector<json> of(const std::string& type) const {
      std::vector<json> out;
      for (auto& r : trace)
        if (r["type"] == type) out.push_back(r);
      return out;
    }
  };
  // The headless runner in-process, on the probe scene.
  Run RunInProcess(const std::vector<std::string>& script, double maxSeconds = 0) {
    app::RunOptions o;
    o.headless = true;
    o.dataDir = dataDir().string();
    o.contentDir = ResolvedContentDir();
    o.scene = "scenes/probe.json";
    o.width = 1080;
    o.height = 1920;
    // With 0 the run has no time limit and ends through its script.
    o.maxSeconds = maxSeconds;
    o.trace = (tempDir() / "inproc.jsonl").string();
    // An empty list means no script at all, which is how the test of the time limit alone runs.
    if (!script.empty()) o.script = WriteScript(script, "inproc-script.jsonl").string();
    Run r;
    // The trace is read back only after the run has returned and the file is complete.
    r.exitCode = app::RunHeadless(o);
    std::ifstream in(o.trace);
    std::string line;
    while (std::getline(in, line)) {
      r.text += line + "\n";
      r.trace.push_back(json::parse(line));
    }
    return r;
  }
};

TEST_F(HeadlessTest, ScriptedRunTracesWhatHappenedInOrderWithStamps) {
  Run r = RunInProcess({
      R"({"do": "wait_for", "type": "sound", "name": "tick", "timeout": 2})",
      R"({"do": "call", "target": "TraceProbe", "op": "Chime"})",
      R"({"do": "dump", "components": ["TraceProbe"], "objects": ["Probe"]})",
      R"({"at": 1.0, "do": "time_scale", "value": 0.5})",
      R"({"at": 1.5, "do": "dump"})",
  });
  ASSERT_EQ(r.exitCode, 0) << r.text;
  auto sounds = r.of("sound");
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0]["cue"], "tick");
  // Thirty frames make 0.5 seconds, so a frame lasts 1/60 of a second.
  EXPECT_EQ(sounds[0]["frame"], 30);
  EXPECT_EQ(sounds[1]["cue"], "chime");  // the call runs right after the wait, between frames
  EXPECT_EQ(sounds[1]["frame"], 30);

  auto states = r.of("state");
  ASSERT_EQ(states.size(), 2u);
  // The dump comes after the call in the script and so already sees its effect.
  EXPECT_EQ(states[0]["components"]["TraceProbe"]["chimes"], 1);
  EXPECT_EQ(states[0]["components"]["TraceProbe"]["path"], "Probe");
  EXPECT_EQ(states[0]["objects"]["Probe"]["active"], true);
  // Game time runs at half speed after 1 s of run time.
  EXPECT_DOUBLE_EQ(states[1]["t"].get<double>(), 1.5);
  // One second at full speed and half a second at half speed: 1 + 0.5 * 0.5 = 1.25.
  EXPECT_DOUBLE_EQ(states[1]["gt"].get<double>(), 1.25);
  EXPECT_DOUBLE_EQ(states[1]["timeScale"].get<double>(), 0.5);

  ASSERT_FALSE(r.trace.empty());
  // The last record gives the reason for the end, which the tests below rely on.
  EXPECT_EQ(r.trace.back()["type"], "end");
  EXPECT_EQ(r.trace.back()["reason"], "script_done");
  // Every line starts with the stamps, then the type, then the record's own keys.
  EXPECT_NE(r.text.find(R"({"t":0.5,"gt":0.5,"frame":30,"type":"sound","cue":"tick"})"), std::string::npos)
      << r.text;
}

TEST_F(HeadlessTest, HowARunEndsSetsTheReasonAndTheExitCode) {
  struct Case {
    std::vector<std::string> script;
    double maxSeconds;
    int exitCode;
    const char* reason;
  };
  const Case cases[] = {
      {{R"({"do": "dump"})"}, 0, 0, "script_done"},
      {{R"({"do": "quit"})", R"({"do": "dump"})"}, 0, 0, "quit"},
      {{R"({"do": "wait_for", "type": "sound", "name": "never", "timeout": 0.25})"}, 0, 3, "wait_timeout"},
      {{}, 0.5, 0, "max_seconds"},
      // The limit also stops a script that is still waiting.
      {{R"({"do": "wait_for", "type": "toast", "timeout": 60})"}, 1, 0, "max_seconds"},
  };
  for (const auto& c : cases) {
    Run r = RunInProcess(c.script, c.maxSeconds);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.exitCode, c.exitCode) << c.reason;
    EXPECT_EQ(r.trace.back()["reason"], c.reason) << r.text;
    // Only the first case may leave a state record. In the quit case a dump follows the quit, so
    // an empty list proves that the rest of the script was not run.
    EXPECT_TRUE(r.of("state").empty() == (std::string(c.reason) != "script_done")) << c.reason;
  }
}

TEST_F(HeadlessTest, WaitTimeoutIsLoggedAtTheTimeItExpired) {
  // The wait starts at 0.5 and allows 0.5 more, so the warning must be stamped 1.0. Nothing calls
  // Chime, so no such record can end the wait early.
  Run r = RunInProcess({R"({"at": 0.5, "do": "wait_for", "type": "sound", "name": "chime", "timeout": 0.5})"});
  EXPECT_EQ(r.exitCode, 3);
  auto logs = r.of("log");
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back()["level"], "warning");
  EXPECT_NE(logs.back()["text"].get<std::string>().find("line 1: no sound record named chime"), std::string::npos);
  EXPECT_DOUBLE_EQ(logs.back()["t"].get<double>(), 1.0);
}

// ---- the real program ----

TEST_F(HeadlessTest, SameSeedAndScriptWriteByteIdenticalTraces) {
  const std::vector<std::string> script = {
      R"({"do": "dump", "objects": ["World/Box", "World/Hidden", "Canvas/Menu"]})",
      R"({"at": 0.5, "do": "tap", "target": "World/Nowhere"})",
      R"({"do": "key", "key": "Space"})",
      R"({"at": 1, "do": "dump", "components": ["NoSuchType"]})",
  };
  // A fixed seed for both runs; any difference between the traces then comes from the program
  // itself.
  seed = 7;
  test::HeadlessResult a = RunHeadless(script);
  test::HeadlessResult b = RunHeadless(script);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  // Compares the text and not the parsed records, so stamps, key order and number format must
  // match too.
  EXPECT_EQ(a.traceText, b.traceText);
  auto states = a.Records("state");
  ASSERT_EQ(states.size(), 2u);
  const json& box = states[0]["objects"]["World/Box"];
  EXPECT_DOUBLE_EQ(box["x"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(box["rotation"].get<double>(), 30);
  EXPECT_EQ(states[0]["objects"]["World/Hidden"]["active"], false);
  EXPECT_TRUE(states[1]["components"]["NoSuchType"].is_null());
  // The missing tap target is a warning in the trace, not the end of the run.
  bool warned = false;
  // Looks through all the log records, since others may stand before or after the warning.
  for (auto& l : a.Records("log"))
    warned |= l["text"].get<std::string>().find("no object at 'World/Nowhere'") != std::string::npos;
  EXPECT_TRUE(warned) << a.traceText;
  EXPECT_EQ(a.trace.back()["reason"], "script_done");
}

TEST_F(HeadlessTest, BadScriptLineRunsNothingAndNamesTheLine) {
  test::HeadlessResult r = RunHeadless({R"({"do": "dump"})", R"({"do": "dump", "object": ["x"]})"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("line 2: unknown key \"object\""), std::string::npos) << r.err;
  // The first line is valid, yet it leaves no trace: the whole script is checked before anything
  // is played.
  EXPECT_TRUE(r.traceText.empty());
}

TEST_F(HeadlessTest, TraceMayNotOverwriteTheScript) {
  auto script = WriteScript({R"({"do": "quit"})"});
  // The same path is given as input and output. Opening it for writing first would empty the
  // script before it was read.
  auto r = RunProgram({"--headless", "--content", ResolvedContentDir(), "--data-dir", dataDir().string(),
                       "--script", script.string(), "--trace", script.string()});
  EXPECT_EQ(r.exitCode, 2);
  std::ifstream in(script);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  // The content is compared as well as the exit code, because a refusal that came too late would
  // already have cut the file. The newline comes from WriteScript.
  EXPECT_EQ(kept, "{\"do\": \"quit\"}\n");
}

TEST_F(HeadlessTest, ContentErrorAtStartIsReportedWithExitOne) {
  contentDir = "app/fixtures/broken";
  test::HeadlessResult r = RunHeadless({R"({"do": "quit"})"});
  // Bad content gives 1, while a bad script or bad options give 2, so a caller can tell them
  // apart.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("scenes/main.json"), std::string::npos) << r.err;
  // The message must name the offending key as well as the file.
  EXPECT_NE(r.err.find("colour"), std::string::npos) << r.err;
}

}  // namespace
