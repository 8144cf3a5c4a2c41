/*
 * Runs the program with argument lists and checks its exit code and what it prints. Bad usage must
 * end with 2, a refused or failed output with 1, and help and version with 0. The output tests
 * also check that the player's store is unchanged after the refusals. The paths /dev/zero and
 * /dev/full stand for endless input and a full disk, so these tests need a Linux-like system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  // Compared whole, so extra text or a missing newline fails too.
  EXPECT_EQ(version.out, std::string("pinflow ") + PINFLOW_VERSION + "\n");
}

TEST_F(CliTest, BadUsageIsExplainedWithExitTwo) {
  // Each list breaks one rule: a value out of range or not a number, an unknown word, a missing
  // argument, or options that do not go together. NaN is worth its own cases because it compares
  // false with every bound, so a plain range check can let it through.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--headless", "--frame-dt", "0"},
      {"--headless", "--frame-dt", "fast"},
      {"--headless", "--max-seconds", "-1"},
      {"--headless", "--max-seconds", "nan"},
      {"--headless", "--frame-dt", "nan"},
      {"--headless", "--frame-dt", "NaN"},
      {"--headless", "--script", "/dev/zero"},  // bounded read, then refused
      {"--headless", "--script", "/tmp"},       // a directory is no script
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
      {"solve", "--level", "2", "--frame-dt", "0.02"},  // the search writes solutions at 1/60
      {"solve", "--check", "--level", "2", "--frame-dt", "0"},
  };
  for (const auto& args : cases) {
    auto r = RunProgram(args);
    std::string shown;
    for (auto& a : args) shown += a + " ";
    EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.err;
    // The prefix shows that the program itself explained the error.
    EXPECT_NE(r.err.find("pinflow: "), std::string::npos) << shown << "\n" << r.err;
  }
}

// Output files are never the player's store or a content file; nothing is written or cut.
TEST_F(CliTest, OutputsOntoTheStoreOrTheContentAreRefused) {
  std::string data = dataDir().string(), content = SourceDir() + "/content";
  // A first run creates a real store, so the refusals below have something to damage.
  ASSERT_EQ(RunProgram({"--headless", "--data-dir", data, "--max-seconds", "0.05"}).exitCode, 0);
  std::ifstream db(dataDir() / "prefs.db", std::ios::binary);
  std::string before{std::istreambuf_iterator<char>(db), {}};
  ASSERT_FALSE(before.empty());
  // The targets are the store, a file beside it reached through a "./" detour, a scene and a
  // level. The detour checks that the refusal does not hang on how the path is spelled.
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--data-dir", data, "--trace", data + "/prefs.db", "--max-seconds", "0.05"},
      {"--headless", "--data-dir", data, "--trace", data + "/./prefs.db-wal", "--max-seconds", "0.05"},
      {"--headless", "--data-dir", data, "--trace", content + "/scenes/main.json", "--max-seconds", "0.05"},
      {"render", "--level", "1", "--out", content + "/levels/level01.json"},
  };
  for (const auto& args : cases) {
    auto r = RunProgram(args);
    EXPECT_EQ(r.exitCode, 1) << args[args.size() - 3] << "\n" << r.err;
    EXPECT_NE(r.err.find("will not write"), std::string::npos) << r.err;
  }
  // Opened afresh, since the first stream has already been read to its end.
  std::ifstream again(dataDir() / "prefs.db", std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(again), {}) == before);
  EXPECT_GT(std::filesystem::file_size(content + "/scenes/main.json"), 0u);
}

// A trace that could not be written whole (a full disk) ends the run as a failure.
TEST_F(CliTest, ATraceOnAFullDiskIsAFailure) {
  // On Linux /dev/full opens normally and fails on writing, so the error shows up only once output
  // is under way.
  auto r = RunProgram({"--headless", "--data-dir", dataDir().string(), "--trace", "/dev/full", "--max-seconds", "0.2"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("could not write all of the trace"), std::string::npos) << r.err;
  auto png = RunProgram({"render", "--level", "1", "--out", "/dev/full"});
  EXPECT_EQ(png.exitCode, 1) << png.err;
  EXPECT_NE(png.err.find("/dev/full"), std::string::npos) << png.err;
}

}  // namespace
