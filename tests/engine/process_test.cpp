// Starting, waiting for and ending a child process: what every caller (the link opener, the
// tests that run the program, the benchmarks) relies on.
#include "engine/platform/process.hpp"
#include "tests/support/scratch.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pf {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ChildProcess, ExitCodesAndSignals) {
  struct Case {
    const char* script;
    int code;
    int signal;
  };
  for (const Case& c : {Case{"exit 0", 0, 0}, Case{"exit 3", 3, 0}, Case{"kill -TERM $$", 128 + SIGTERM, SIGTERM}}) {
    ChildProcess child({"/bin/sh", "-c", c.script});
    ASSERT_TRUE(child.started()) << child.error();
    EXPECT_EQ(child.Wait(), c.code) << c.script;
    EXPECT_EQ(child.signal(), c.signal) << c.script;
    EXPECT_EQ(child.Wait(), c.code) << "a second wait reads the same end";
  }
}

TEST(ChildProcess, WaitOrKillEndsOnlyAChildStillRunning) {
  ChildProcess quick({"/bin/sh", "-c", "exit 4"});
  EXPECT_FALSE(quick.WaitOrKill(30, SIGKILL));
  EXPECT_EQ(quick.Wait(), 4);

  auto start = std::chrono::steady_clock::now();
  // exec: the shell becomes the sleep, so the kill leaves no orphan holding the test's output
  // open (and its runner waiting) for the full 30 s.
  ChildProcess slow({"/bin/sh", "-c", "exec sleep 30"});
  EXPECT_TRUE(slow.WaitOrKill(0.1, SIGKILL));
  EXPECT_EQ(slow.Wait(), 128 + SIGKILL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(ChildProcess, StreamsEnvironmentAndPath) {
  test::TempDir dir("pinflow-process-");
  SpawnOptions joined;
  joined.stdinPath = "/dev/null";
  joined.stdoutPath = (dir / "both").string();
  joined.stderrToStdout = true;
  joined.env = {"PF_PROCESS_TEST=a b;c"};
  joined.searchPath = true;  // "sh" found on PATH
  EXPECT_EQ(ChildProcess({"sh", "-c", "echo \"$PF_PROCESS_TEST\"; echo err >&2; cat"}, joined).Wait(), 0);
  EXPECT_EQ(Slurp(dir / "both"), "a b;c\nerr\n") << "stdin reads empty, stderr joins stdout";

  SpawnOptions apart;
  apart.stdoutPath = (dir / "out").string();
  apart.stderrPath = (dir / "err").string();
  EXPECT_EQ(ChildProcess({"/bin/sh", "-c", "echo out; echo err >&2"}, apart).Wait(), 0);
  EXPECT_EQ(Slurp(dir / "out"), "out\n");
  EXPECT_EQ(Slurp(dir / "err"), "err\n");

  ChildProcess missing({"/nonexistent/program"});
  EXPECT_FALSE(missing.started());
  EXPECT_NE(missing.error().find("cannot start /nonexistent/program"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace pf
