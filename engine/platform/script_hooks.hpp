#pragma once
#include <functional>
#include <string>

namespace pf {

// Answers that a headless script gives on the player's behalf to platform pieces that are
// not the game's own input (the ads SDK: "earn", "close", "fail_load"). The piece installs a
// handler under a name ("ad"); the script runner calls it and warns when none answered.
namespace ScriptHooks {
using Handler = std::function<bool(const std::string& action)>;
void Set(const std::string& name, Handler handler);  // empty handler: removes it
// False when no handler is installed under `name` or the handler declined.
bool Call(const std::string& name, const std::string& action);
}  // namespace ScriptHooks

}  // namespace pf
