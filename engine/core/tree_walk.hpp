#pragma once
#include <type_traits>

#include "engine/core/object.hpp"

namespace pf {

// What a visit of WalkTree asks for next.
enum class Walk { Next, SkipBelow, Stop };

// Visits `root` and every object below it, depth first, each object before its children and
// the children in their order. `visit(obj)` returns nothing (every object is visited) or a
// Walk: SkipBelow passes over what hangs below obj, Stop ends the whole walk. Returns false
// when a visit stopped it. `Obj` is GameObject or const GameObject.
template <class Obj, class F>
bool WalkTree(Obj* root, F&& visit) {
  if constexpr (std::is_void_v<decltype(visit(root))>) {
    visit(root);
  } else {
    const Walk next = visit(root);
    if (next == Walk::Stop) return false;
    if (next == Walk::SkipBelow) return true;
  }
  for (auto& child : root->children())
    if (!WalkTree(static_cast<Obj*>(child.get()), visit)) return false;
  return true;
}

// The same over the live objects: one destroyed this frame is passed over with what hangs
// below it.
template <class Obj, class F>
bool WalkLiveTree(Obj* root, F&& visit) {
  return WalkTree(root, [&](Obj* o) {
    if (o->isDestroyed()) return Walk::SkipBelow;
    if constexpr (std::is_void_v<decltype(visit(o))>) {
      visit(o);
      return Walk::Next;
    } else {
      return visit(o);
    }
  });
}

}  // namespace pf
