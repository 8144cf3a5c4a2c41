#pragma once
// What the game needs of the page it runs in, in the browser build (emscripten). The page's
// own side (web/pre.js) keeps the store's folder in the browser's IndexedDB.
#ifdef __EMSCRIPTEN__
#include <string>

namespace pf::web {

// The folder of the player's progress: kept in IndexedDB, loaded before the game starts.
inline constexpr const char* kDataDir = "/data/pinflow";

// A write was committed to the store in the folder above; `itemsJson` is every key and value
// it now holds ({"key": value, ...}). The page writes them to its journal in localStorage at
// once (kept even when the tab closes a moment later) and starts copying the folder to IndexedDB;
// the journal goes once the copy is done.
void StoreCommitted(const std::string& itemsJson);
// True while that copy is under way and the journal could not be written: the frame loop
// waits for the copy before going on.
bool StoreSyncPending();
// The journal a closed tab left (the items of its last commit, which IndexedDB may not have
// got), or "" when there is none.
std::string StoreJournal();
// The page draws with SDL's software renderer into a 2D canvas (asked for with ?renderer=software,
// or chosen because the browser's WebGL is itself drawn in software) rather than through WebGL.
bool SoftwareCanvas();
// The canvas's backing store in pixels (SDL sizes it from the page's capped pixel ratio).
void CanvasSize(int& w, int& h);
// Shows a w x h frame of RGBA bytes (rows of w * 4 bytes) on the canvas.
void Present(const void* rgba, int w, int h);
// Which renderer draws ("webgl" or "software"), for the page's figures.
void RendererInUse(const char* name);
// The game's loop has ended (the page shows it).
void GameEnded();
// A frame was drawn after workMs of the game's own work (the page keeps the figures).
void FrameDone(double workMs);
// main() returned: a headless run is over (the page reads its trace), or the game could not start.
void MainReturned(int code);

}  // namespace pf::web
#endif
