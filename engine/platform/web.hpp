#pragma once
// What the game needs of the page it runs in, in the browser build (emscripten). The page's
// own side (web/pre.js) keeps the store's folder in the browser's IndexedDB.
#ifdef __EMSCRIPTEN__
namespace pf::web {

// The folder of the player's progress: kept in IndexedDB, loaded before the game starts.
inline constexpr const char* kDataDir = "/data/pinflow";

// A write was committed to the store's file: the page starts copying the folder to IndexedDB.
void StoreCommitted();
// True while that copy is still under way; the frame loop waits for it before going on.
bool StoreSyncPending();
// The game's loop has ended (the page shows it).
void GameEnded();
// A frame was drawn after workMs of the game's own work (the page keeps the figures).
void FrameDone(double workMs);
// main() returned: a headless run is over (the page reads its trace), or the game could not start.
void MainReturned(int code);

}  // namespace pf::web
#endif
