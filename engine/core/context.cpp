#include "engine/core/context.hpp"

#include <unistd.h>

namespace pf {

namespace {
bool onMainThread() {
#ifdef __EMSCRIPTEN__
  return true;  // the page has one thread
#else
  return gettid() == getpid();
#endif
}

thread_local EngineContext* tContext = nullptr;

// Ends another thread's context with the thread.
struct ThreadEnd {
  ~ThreadEnd() {
    tContext->Release();
    delete tContext;
    tContext = nullptr;
  }
};
}  // namespace

EngineContext& EngineContext::Default() {
  if (!tContext) {
    tContext = new EngineContext;
    if (!onMainThread()) {
      thread_local ThreadEnd end;
      (void)end;
    }
  }
  return *tContext;
}

}  // namespace pf
