// Weak stand-ins for modes that are still being built; each real one overrides its stand-in.
#include <cstdio>

#include "app/tools.hpp"

namespace pf::app {
namespace {
int notBuilt(const char* what) {
  std::fprintf(stderr, "pinflow: %s is not built yet\n", what);
  return 1;
}
}  // namespace
__attribute__((weak)) int RunWindow(const RunOptions&) { return notBuilt("window mode"); }
__attribute__((weak)) int RunHeadless(const RunOptions&) { return notBuilt("headless mode"); }
__attribute__((weak)) int RunLintCommand(const std::string&) { return notBuilt("lint"); }
__attribute__((weak)) int RunPrefsCommand(const std::vector<std::string>&, const std::string&) {
  return notBuilt("prefs");
}
__attribute__((weak)) int RunRenderCommand(const std::string&, int, const std::string&, const std::string&) {
  return notBuilt("render");
}
}  // namespace pf::app
