/*
 * Splits quads into triangles for the backend, and keeps draw passes and backend watchers in the
 * current EngineContext. Both lists take ids from one counter, so a pass and a watcher never share
 * an id. DrawAll and the backend's destructor each walk a copy, so a callback may change the list
 * it was called from.
 */
#include "engine/render/backend.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/context.hpp"

namespace pf {

void RenderBackend::DrawQuad(const Vec2 c[4], TextureId tex, Color tint, float u0, float v0, float u1,
                             float v1) {
  RenderVertex v[4] = {{c[0].x, c[0].y, tint, u0, v0},
                       {c[1].x, c[1].y, tint, u1, v0},
                       {c[2].x, c[2].y, tint, u1, v1},
                       {c[3].x, c[3].y, tint, u0, v1}};
  // Both triangles share the diagonal from corner 0 to corner 2.
  static const int idx[6] = {0, 1, 2, 0, 2, 3};
  DrawTriangles(v, 4, idx, 6, tex);
}

namespace RenderLayers {
namespace {
struct Entry {
  int order, id;
  Draw draw;
};
struct Layers {
  std::vector<std::pair<int, std::function<void(RenderBackend*)>>> watchers;
  std::vector<Entry> entries;
  int nextId = 1;
};
Layers& layers() { return EngineContext::Current().shared<Layers>(); }
std::vector<std::pair<int, std::function<void(RenderBackend*)>>>& watchers() { return layers().watchers; }
std::vector<Entry>& entries() { return layers().entries; }
}  // namespace
int Add(int order, Draw draw) {
  int id = layers().nextId++;
  auto& e = entries();
  e.push_back({order, id, std::move(draw)});
  // Stable, so passes of equal order draw in the order they were added: a second pass at 100 goes
  // after the first and before 200.
  std::stable_sort(e.begin(), e.end(), [](auto& a, auto& b) { return a.order < b.order; });
  return id;
}
void Remove(int id) {
  auto& e = entries();
  e.erase(std::remove_if(e.begin(), e.end(), [&](auto& x) { return x.id == id; }), e.end());
}
int WatchBackends(std::function<void(RenderBackend*)> gone) {
  int id = layers().nextId++;
  watchers().emplace_back(id, std::move(gone));
  return id;
}
void Unwatch(int id) {
  auto& w = watchers();
  w.erase(std::remove_if(w.begin(), w.end(), [&](auto& x) { return x.first == id; }), w.end());
}
void DrawAll(RenderBackend& b) {
  // A copy, since a layer's draw may add or remove layers; kept between frames so a steady
  // frame allocates nothing (a draw that draws the layers again takes its own).
  thread_local std::vector<Entry> scratch;
  thread_local bool drawing = false;
  if (drawing) {
    auto copy = entries();
    for (auto& x : copy) x.draw(b);
    return;
  }
  drawing = true;
  scratch.assign(entries().begin(), entries().end());
  try {
    for (auto& x : scratch) x.draw(b);
  } catch (...) {
    // Releases what the copied callbacks captured; a flag left set would send later frames down
    // the allocating path.
    scratch.clear();
    drawing = false;
    throw;
  }
  scratch.clear();
  drawing = false;
}
}  // namespace RenderLayers

RenderBackend::~RenderBackend() {
  // The derived part is already destroyed here, so watchers may use the pointer as a key but must
  // not call its pure virtual methods.
  auto copy = RenderLayers::watchers();
  for (auto& w : copy) w.second(this);
}

}  // namespace pf
