#include "engine/core/fork_safety.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#endif

namespace pf::ForkSafety {

namespace {
struct Entry {
  int rank;
  void (*lock)();
  void (*unlock)();
  void (*reset)();
};
struct Locks {
  std::mutex mu;  // taken first and given back last
  std::vector<Entry> entries;  // by rank
};
Locks& locks() {
  static Locks l;
  return l;
}
// The fork hooks (the browser build has no fork, and so no use for them).
[[maybe_unused]] void prepare() {
  locks().mu.lock();
  for (auto& e : locks().entries) e.lock();
}
[[maybe_unused]] void parent() {
  auto& es = locks().entries;
  for (auto it = es.rbegin(); it != es.rend(); ++it) it->unlock();
  locks().mu.unlock();
}
[[maybe_unused]] void child() {
  // The copy's only thread is the one that forked; the locks it took in the parent are
  // made anew rather than handed back (a recursive lock remembers the parent's thread).
  for (auto& e : locks().entries) e.reset();
  new (&locks().mu) std::mutex;
}
}  // namespace

void Register(int rank, void (*lock)(), void (*unlock)(), void (*reset)()) {
  auto& l = locks();
  std::lock_guard guard(l.mu);
#ifndef __EMSCRIPTEN__
  static const bool installed = (pthread_atfork(prepare, parent, child), true);
  (void)installed;
#endif
  auto at = std::upper_bound(l.entries.begin(), l.entries.end(), rank, [](int r, const Entry& e) { return r < e.rank; });
  l.entries.insert(at, {rank, lock, unlock, reset});
}

}  // namespace pf::ForkSafety
