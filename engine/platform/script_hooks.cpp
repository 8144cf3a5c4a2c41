/*
 * Keeps named handlers in a map owned by the current EngineContext, so Call finds what Set
 * installed only while the same context is current.
 */
#include "engine/platform/script_hooks.hpp"

#include <map>

#include "engine/core/context.hpp"

namespace pf::ScriptHooks {
namespace {
struct Hooks {
  std::map<std::string, Handler> byName;
};
std::map<std::string, Handler>& handlers() { return EngineContext::Current().shared<Hooks>().byName; }
}  // namespace
void Set(const std::string& name, Handler handler) {
  // An empty handler is erased, not stored, since calling an empty std::function would throw.
  if (handler) handlers()[name] = std::move(handler);
  else handlers().erase(name);
}
bool Call(const std::string& name, const std::string& action) {
  auto it = handlers().find(name);
  if (it == handlers().end()) return false;
  Handler h = it->second;  // a handler may replace itself while it runs
  return h(action);
}
}  // namespace pf::ScriptHooks
