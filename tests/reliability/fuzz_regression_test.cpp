#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/targets.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every input a fuzzer ever stopped on is kept in fuzz/regressions/<target>/ and must now
// pass: reported as a content or script error, never a crash or a sanitizer report.
void replay(const char* target, void (*run)(const uint8_t*, size_t)) {
  fs::path dir = fs::path(PINFLOW_SOURCE_DIR) / "fuzz/regressions" / target;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().filename().string().front() == '.') continue;
    SCOPED_TRACE(e.path().filename().string());
    auto in = bytes(e.path());
    run(in.data(), in.size());
  }
}

}  // namespace

TEST(FuzzRegressions, Content) { replay("content", pf::fuzz::ContentInput); }

#ifdef PINFLOW_FUZZ_SCRIPT
TEST(FuzzRegressions, Script) { replay("script", pf::fuzz::ScriptInput); }
#endif
