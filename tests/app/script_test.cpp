/*
 * Feeds small scripts, one JSON object per line, to ParseScript through in-memory streams and
 * checks both ways it can end. A faulty line must raise a ScriptError that carries the line number
 * and a message naming the fault. A good script must come back as a list of actions in script
 * order, with fields left out staying unset and blank lines adding nothing. No game is started:
 * the parser sees only text, so a failure here points at parsing rather than at playing an action.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.hpp"

using namespace pf;
using namespace pf::app;

namespace {

struct BadLine {
  const char* text;
  const char* message;  // part of the error
};

TEST(ScriptParse, BadLinesNameTheLineAndTheFault) {
  const BadLine cases[] = {
      {"not json", "not valid JSON"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"at": 1})", "missing \"do\""},
      {R"({"do": 3})", "\"do\" must be a string"},
      {R"({"do": "dance"})", "unknown action \"dance\""},
      {R"({"do": "quit", "target": "x"})", "unknown key \"target\""},
      {R"({"do": "press"})", "missing \"target\""},
      {R"({"do": "press", "target": 5})", "\"target\" must be a string"},
      {R"({"do": "tap"})", "exactly one of \"target\" and \"world\""},
      {R"({"do": "tap", "target": "a", "world": [0, 0]})", "exactly one of"},
      {R"({"do": "tap", "world": [1]})", "\"world\" must be [x, y]"},
      {R"({"do": "tap", "world": ["1", 2]})", "\"world\" must be [x, y]"},
      {R"({"do": "hold", "world": [1, 2]})", "missing \"frames\""},
      {R"({"do": "hold", "world": [1, 2], "frames": 0})", "\"frames\" is out of range"},
      {R"({"do": "hold", "world": [1, 2], "frames": 1.5})", "\"frames\" must be an integer"},
      {R"({"do": "key", "key": "Enter"})", "unknown key \"Enter\""},
      {R"({"do": "call", "target": "GameManager"})", "missing \"op\""},
      {R"({"do": "call", "target": "GameManager", "op": "X", "arg": "2"})", "\"arg\" must be an integer"},
      {R"({"do": "time_scale"})", "missing \"value\""},
      {R"({"do": "time_scale", "value": -1})", "0 or more"},
      {R"({"do": "ad", "action": "maybe"})", "unknown ad answer"},
      {R"({"do": "dump", "components": "GameManager"})", "array of strings"},
      {R"({"do": "dump", "objects": [1]})", "array of strings"},
      {R"({"do": "wait_for"})", "missing \"type\""},
      {R"({"do": "wait_for", "type": "sound", "timeout": 0})", "more than 0"},
      {R"({"do": "wait_for", "type": "sound", "name": 7})", "\"name\" must be a string"},
      {R"({"at": "1", "do": "quit"})", "\"at\" must be a number"},
      {R"({"at": -2, "do": "quit"})", "0 or more"},
  };
  // Each case gets its own stream and its own try, so one wrongly accepted line is reported and
  // the rest of the table still runs.
  for (const auto& c : cases) {
    // The bad line is the third one, after a blank line: the number counts every line.
    std::string text = R"({"do": "dump"})";
    text += "\n\n";
    text += c.text;
    // A valid line follows the bad one, so a parser that reported the last line read would give 4
    // instead of 3.
    text += "\n{\"do\": \"quit\"}\n";
    std::istringstream in(text);
    try {
      ParseScript(in);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.line(), 3) << c.text;
      EXPECT_NE(std::string(e.what()).find("line 3: "), std::string::npos) << e.what();
      // Only a fragment is matched, so the wording around it may change without breaking the
      // table.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

TEST(ScriptParse, ReadsEveryActionWithItsFields) {
  // The first line ends in a carriage return and line feed, which must not spoil its JSON; the
  // third holds only spaces and must count as blank.
  std::istringstream in(
      R"({"at": 1.5, "do": "press", "target": "Canvas/Menu/Play"})" "\r\n"
      R"({"do": "tap", "world": [0.5, -38.4]})" "\n"
      "   \n"
      R"({"do": "hold", "target": "board:Pipe", "frames": 30})" "\n"
      R"({"do": "key", "key": "Escape"})" "\n"
      R"({"do": "call", "target": "GameManager", "op": "SelectBall", "arg": 3})" "\n"
      R"({"do": "time_scale", "value": 0})" "\n"
      R"({"do": "ad", "action": "fail_load"})" "\n"
      R"({"do": "dump", "components": ["GameManager"], "objects": ["Canvas"]})" "\n"
      R"({"do": "wait_for", "type": "sound", "name": "pinMove", "timeout": 2.5})" "\n"
      R"({"do": "pause_app"})" "\n");
  auto a = ParseScript(in);
  // Eleven lines less the blank one. This stops the test on a mismatch, since the indexing below
  // would run past a shorter list.
  ASSERT_EQ(a.size(), 10u);
  EXPECT_EQ(a[0].at, 1.5);
  EXPECT_EQ(a[0].target, "Canvas/Menu/Play");
  EXPECT_FALSE(a[1].at.has_value());
  ASSERT_TRUE(a[1].world.has_value());
  EXPECT_FLOAT_EQ(a[1].world->y, -38.4f);
  EXPECT_EQ(a[2].line, 4);
  EXPECT_EQ(a[2].frames, 30);
  EXPECT_EQ(a[3].key, KeyCode::Escape);
  EXPECT_EQ(a[4].op, "SelectBall");
  EXPECT_EQ(a[4].arg, 3);
  // Zero is the lowest time scale accepted; the table above has -1 refused.
  EXPECT_EQ(a[5].value, 0);
  EXPECT_EQ(a[6].adAction, "fail_load");
  EXPECT_EQ(a[7].components, std::vector<std::string>{"GameManager"});
  EXPECT_EQ(a[8].waitName, "pinMove");
  EXPECT_EQ(a[8].timeout, 2.5);
  EXPECT_EQ(a[9].kind, "pause_app");
}

}  // namespace
