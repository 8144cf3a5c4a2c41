#pragma once

namespace pf::app {
// The `pinflow` program: window mode, headless mode and the tools.
int Main(int argc, char** argv);
}  // namespace pf::app
