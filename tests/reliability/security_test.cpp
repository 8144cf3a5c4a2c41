// What docs/security.md promises, checked on the real program and platform layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "tests/reliability/program.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
using namespace pf::reliability;
namespace fs = std::filesystem;

namespace {

class Security : public ::testing::Test {
 protected:
  test::TempDir root{"pf_security_"};
};

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 07777;
}

// The player's files are owner-only even in a directory others may read (one the player
// made, or named with --data-dir) and with a permissive umask.
TEST_F(Security, PlayerFilesAreOwnerOnly) {
  fs::path data = root / "shared";
  fs::create_directories(data);
  fs::permissions(data, fs::perms::all);
  mode_t old = ::umask(0);
  std::ofstream(root / "script.jsonl") << R"({"at":0.5,"do":"call","target":"GameManager","op":"SkipLevel"})" "\n";
  Exit e = RunProgram({"--headless", "--data-dir", data.string(), "--script", (root / "script.jsonl").string(),
                       "--max-seconds", "2"},
                      root / "log.txt");
  ::umask(old);
  ASSERT_EQ(e.code, 0) << ReadText(root / "log.txt");
  EXPECT_EQ(modeOf(data / "prefs.db"), 0600u);
  EXPECT_EQ(modeOf(data / "analytics.jsonl"), 0600u);
  // A directory that existed is left as the player set it.
  EXPECT_EQ(modeOf(data), 0777u);
  // And one the game makes is owner-only.
  fs::path fresh = root / "a" / "b";
  e = RunProgram({"--headless", "--data-dir", fresh.string(), "--max-seconds", "0.1"}, root / "log2.txt");
  ASSERT_EQ(e.code, 0) << ReadText(root / "log2.txt");
  EXPECT_EQ(modeOf(fresh), 0700u);
  EXPECT_EQ(modeOf(fresh / "prefs.db"), 0600u);
}

// The browser gets the link as its one argument, never through a shell: a link full of
// shell syntax runs nothing.
TEST_F(Security, LinksReachTheBrowserAsOneArgument) {
  fs::path bin = root / "bin", seen = root / "argv.txt", pwned = root / "pwned";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << seen << ".tmp && mv " << seen
                                  << ".tmp " << seen << "\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
  Platform::SetOpenUrlHandler({});
  Log::SetQuiet(true);
  std::string link = "https://example.com/a b;touch " + pwned.string() + " $(touch " + pwned.string() + ")&`id`";
  bool opened = Platform::OpenURL(link);
  bool refused = !Platform::OpenURL("file:///etc/passwd") && !Platform::OpenURL("javascript:alert(1)");
  ::setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(refused);
  for (int i = 0; i < 500 && !fs::exists(seen); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadText(seen), "1\n" + link + "\n");
  EXPECT_FALSE(fs::exists(pwned));
}

}  // namespace
