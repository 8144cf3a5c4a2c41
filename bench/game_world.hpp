#pragma once
// Headless game sessions for the benchmarks: the real program's engine and systems, on a
// throw-away store.
#include <memory>

#include "app/session.hpp"

namespace pf::bench {

// A headless session as the program makes one (store in a fresh folder, built-in content).
// startLevel > 1: the game starts at that level, as --start-level does.
std::unique_ptr<app::Session> HeadlessSession(const char* tag, int startLevel = 0);

}  // namespace pf::bench
