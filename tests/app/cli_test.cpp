#include <gtest/gtest.h>

#include "tests/support/game_fixture.hpp"

using namespace pf;

namespace {

class CliTest : public test::GameTest {};

TEST_F(CliTest, HelpAndVersion) {
  auto help = RunProgram({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"--headless", "--script", "--trace", "--seed", "--frame-dt", "--width", "prefs", "lint", "render"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  auto sub = RunProgram({"render", "--help"});
  EXPECT_EQ(sub.exitCode, 0);
  EXPECT_NE(sub.out.find("--template"), std::string::npos);

  auto version = RunProgram({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("pinflow ") + PINFLOW_VERSION + "\n");
}

TEST_F(CliTest, BadUsageIsExplainedWithExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--headless", "--frame-dt", "0"},
      {"--headless", "--frame-dt", "fast"},
      {"--headless", "--max-seconds", "-1"},
      {"--hour", "24"},
      {"--script", "x.jsonl"},  // headless only
      {"--headless", "--content", "/no/such/dir"},
      {"--headless", "lint"},
      {"prefs"},
      {"prefs", "frob"},
      {"prefs", "get"},
      {"prefs", "set", "Coins"},
      {"render", "--out", "x.png"},
      {"render", "--level", "2", "--template", "levels/level02.json", "--out", "x.png"},
      {"render", "--level", "2"},
  };
  for (const auto& args : cases) {
    auto r = RunProgram(args);
    std::string shown;
    for (auto& a : args) shown += a + " ";
    EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find("pinflow: "), std::string::npos) << shown << "\n" << r.err;
  }
}

}  // namespace
