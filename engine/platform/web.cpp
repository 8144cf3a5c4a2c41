/*
 * Connects the game to optional functions on the page's Module object, in emscripten builds only.
 * Each call into a hook first checks that it exists, so a page that lacks some of them still runs
 * the game. Strings cross as pointers into the module's memory and are decoded on the JavaScript
 * side.
 */
#include "engine/platform/web.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdlib>

namespace pf::web {

void StoreCommitted(const std::string& itemsJson) {
  EM_ASM({
    if (Module.pfStoreCommitted) Module.pfStoreCommitted(UTF8ToString($0));
  }, itemsJson.c_str());
}
bool StoreSyncPending() {
  // A page without the hook counts as having nothing pending, so the caller is not held up.
  return EM_ASM_INT({ return Module.pfStoreHold ? Module.pfStoreHold() : 0; }) != 0;
}
std::string StoreJournal() {
  // A copy made with malloc in the module's memory (wasm32: a pointer is an int).
  auto* text = reinterpret_cast<char*>(static_cast<uintptr_t>(EM_ASM_INT({
    var j = Module.pfStoreJournal ? Module.pfStoreJournal() : null;
    return j ? stringToNewUTF8(j) : 0;
  })));
  if (!text) return {};
  // Copied into a string first, because the malloc block is freed on the next line.
  std::string out(text);
  std::free(text);
  return out;
}
bool SoftwareCanvas() {
  return EM_ASM_INT({ return Module.pfRenderer === 'software' ? 1 : 0; }) != 0;
}
void CanvasSize(int& w, int& h) {
  // Zeroed first, so a failed query leaves 0 x 0.
  w = h = 0;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
}
void Present(const void* rgba, int w, int h) {
  EM_ASM({
    if (Module.pfPresent) Module.pfPresent($0, $1, $2);
  }, rgba, w, h);
}
void RendererInUse(const char* name) {
  EM_ASM({
    if (Module.pfRendererInUse) Module.pfRendererInUse(UTF8ToString($0));
  }, name);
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
