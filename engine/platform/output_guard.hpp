#pragma once
#include <string>

namespace pf {

// Files the game writes on the player's say (a trace, a screenshot, a rendered board) must
// never be the player's store or a content file: `--trace DATA_DIR/prefs.db` used to truncate
// the store before it opened.
struct OutputGuard {
  // The data directory and the content folder of the run; empty ones guard nothing.
  static void Set(const std::string& dataDir, const std::string& contentDir);
  // Empty when `path` may be written; otherwise why not.
  static std::string Refusal(const std::string& path);
  static std::string Refusal(const std::string& path, const std::string& dataDir, const std::string& contentDir);
};

}  // namespace pf
