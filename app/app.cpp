#include "app/app.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace pf::app {

int Main(int argc, char** argv) {
  CLI::App cli{"Pinflow: tap the pins, roll the balls into the cup."};
  cli.set_version_flag("--version", std::string("pinflow ") + PINFLOW_VERSION);
  CLI11_PARSE(cli, argc, argv);
  std::puts("pinflow: nothing to run yet");
  return 0;
}

}  // namespace pf::app
