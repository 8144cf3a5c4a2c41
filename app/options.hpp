#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pf::app {

// Everything a run of the game is started with (command line flags).
struct RunOptions {
  bool headless = false;
  uint64_t seed = 1;
  std::string dataDir;     // empty: $XDG_DATA_HOME/pinflow or ~/.local/share/pinflow
  std::string contentDir;  // empty: the built-in content folder
  std::string scene = "scenes/main.json";
  double frameDt = 1.0 / 60.0;  // headless frame time
  double maxSeconds = 0;        // 0: no limit
  int hour = -1;                // < 0: the real clock
  int startLevel = 0;           // > 0: start at this board, as a player who completed those before
  bool memoryStore = false;     // the player's store in memory and no analytics log (the solver)
  bool offline = false;
  std::string script, trace;
  bool fps = false;
  int width = 540, height = 960;  // window size
  int targetFrameRate = -1;
  // Override the data directory's services.json when set.
  std::optional<std::string> adUnitInterstitial, adUnitBanner, adUnitRewarded;
  std::optional<std::string> analyticsStatus;  // the analytics SDK's dependency status
};

std::string DefaultDataDir();
std::string DefaultContentDir();

}  // namespace pf::app
