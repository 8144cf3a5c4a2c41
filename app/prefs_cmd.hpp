#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace pf::app {

// `pinflow prefs list | get KEY | set KEY VALUE`: reads and edits the player's store in dataDir
// (empty: the default data directory). Exit codes: 0 done, 1 absent key or unusable store,
// 2 bad usage or a VALUE that is not a 32-bit integer.
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir);
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                    std::ostream& err);

}  // namespace pf::app
