#pragma once
#include <string>

#include "app/options.hpp"

namespace pf::app {

// Exit codes of a headless run.
enum HeadlessExit : int {
  kExitOk = 0,           // the script ran to its end or quit; or the time limit was reached
  kExitStartFailed = 1,  // a content error or an unwritable trace at start
  kExitBadScript = 2,    // a script line is not a valid action (nothing was run)
  kExitWaitTimeout = 3,  // a wait_for saw no matching record in time
};

}  // namespace pf::app
