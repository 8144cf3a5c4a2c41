#include "engine/platform/web.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace pf::web {

void StoreCommitted() {
  EM_ASM({
    if (Module.pfStoreCommitted) Module.pfStoreCommitted();
  });
}
bool StoreSyncPending() {
  return EM_ASM_INT({ return Module.pfStoreSyncPending ? Module.pfStoreSyncPending() : 0; }) != 0;
}
void GameEnded() {
  EM_ASM({
    if (Module.pfGameEnded) Module.pfGameEnded();
  });
}

void FrameDone(double workMs) {
  EM_ASM({
    if (Module.pfFrameDone) Module.pfFrameDone($0);
  }, workMs);
}
void MainReturned(int code) {
  EM_ASM({
    if (Module.pfMainReturned) Module.pfMainReturned($0);
  }, code);
}

}  // namespace pf::web
#endif
