/*
 * Builds sessions that run headless and offline, at a fixed hour, on a newly emptied data folder.
 */
#include "game_world.hpp"

#include "child.hpp"

namespace pf::bench {

std::unique_ptr<app::Session> HeadlessSession(const char* tag, int startLevel) {
  app::RunOptions o;
  o.startLevel = startLevel;
  o.headless = true;
  o.offline = true;
  o.hour = 12;
  o.dataDir = FreshDataDir(tag);
  return std::make_unique<app::Session>(o);
}

}  // namespace pf::bench
