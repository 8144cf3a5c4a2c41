// Peak resident memory of whole runs of the program: headless through levels 1 to 10, and
// the window run (on a virtual display when there is none).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child.hpp"
#include "summary.hpp"

namespace pf::bench {

namespace {

// Each level is completed through the game manager and the next one started by the complete
// panel's Next (its operation, wherever the button sits in the layout): ten boards built, the
// balls carried down through all of them, and the finished boards destroyed behind them. The
// calls go by the clock, not by waits: a board whose hazards take a ball on the way fails
// instead, and Next builds the following board all the same.
std::string LevelsScript(const std::string& dir) {
  std::string path = dir + "/levels.jsonl";
  std::ofstream f(path);
  f << R"({"at": 0.5, "do": "press", "target": "Canvas/MenuPanel/PlayButton"})" << "\n";
  for (int level = 1; level <= 10; ++level) {
    if (level == 1) f << R"({"at": 9, "do": "call", "target": "GameManager", "op": "LevelComplete"})" << "\n";
    else f << R"({"do": "call", "target": "GameManager", "op": "LevelComplete"})" << "\n";
    f << R"({"at": )" << 9 + level * 9 << R"(, "do": "call", "target": "GUI_Complete", "op": "NextLevelButton"})"
      << "\n";
  }
  f << R"({"at": )" << 9 + 11 * 9 << R"(, "do": "quit"})" << "\n";
  return path;
}

}  // namespace

MemoryFigures MeasureMemory() {
  MemoryFigures m;
  std::string data = FreshDataDir("memory");
  ChildRun headless = RunChild({ProgramPath(), "--headless", "--offline", "--data-dir", data, "--script",
                                LevelsScript(data), "--trace", data + "/levels.trace.jsonl"},
                               {{"SDL_AUDIODRIVER=dummy"}});
  if (headless.error.empty()) m.headlessMiB = headless.peakMiB;
  else m.notes.push_back("headless run: " + headless.error);

  // The window run: the menu for a few seconds, then closed.
  Background xvfb;
  std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::string n = std::to_string(90 + getpid() % 100);
    if (!xvfb.Start({"/usr/bin/Xvfb", ":" + n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"})) {
      m.notes.push_back("window run: no display and Xvfb cannot start");
      return m;
    }
    for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + n); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    env.push_back("DISPLAY=:" + n);
  }
  ChildOptions window{env, 6.0, false};
  ChildRun win = RunChild({ProgramPath(), "--offline", "--data-dir", FreshDataDir("window")}, window);
  if (win.error.empty()) m.windowMiB = win.peakMiB;
  else m.notes.push_back("window run: " + win.error);
  return m;
}

}  // namespace pf::bench
