/*
 * Keeps the ordered list of pointer piece kinds and supplies the default answers about which
 * objects a press reaches. Kinds enter the list through Add during static start-up, and All and
 * OfKind read that same list. The free helpers find the pointer in world space, gather tagged
 * colliders and build tree paths.
 */
#include "pieces/pointer_piece.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/core/object.hpp"
#include "engine/core/tree_walk.hpp"
#include "engine/physics/physics.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"

namespace pf {

namespace {
// A function-local static is built on first use, so a kind registering from another source file
// finds the vector ready whatever the start-up order.
std::vector<const PointerPiece*>& kinds() {
  static std::vector<const PointerPiece*> v;
  return v;
}
}  // namespace

// Stores the address, so the kind must outlive the list; the macro passes a namespace-level
// constant. A kind goes after those of equal order: adding a 10 to 10, 20 puts it second.
bool PointerPiece::Add(const PointerPiece& kind) {
  auto& v = kinds();
  // Registered during static start-up in any order; kept sorted by `order`.
  v.insert(std::upper_bound(v.begin(), v.end(), &kind,
                            [](const PointerPiece* a, const PointerPiece* b) { return a->order() < b->order(); }),
           &kind);
  // The result gives the macro a static bool to initialise, and that initialisation is what runs
  // the call.
  return true;
}

const std::vector<const PointerPiece*>& PointerPiece::All() { return kinds(); }

const PointerPiece* PointerPiece::OfKind(std::string_view kind) {
  for (const PointerPiece* k : kinds())
    if (!kind.empty() && k->kind() == kind) return k;
  return nullptr;
}

TapArea PointerPiece::TapAreaOf(const GameObject& aim) const {
  TapArea area;
  WalkTree(&aim, [&](const GameObject* o) {
    if (!o->activeInHierarchy()) return;
    for (auto& c : o->components())
      if (auto* col = dynamic_cast<const Collider2D*>(c.get())) area.colliders.push_back(col);
  });
  return area;
}

std::vector<const Collider2D*> CollidersTagged(const GameObject& root, const Tag& tag) {
  std::vector<const Collider2D*> out;
  WalkTree(&root, [&](const GameObject* o) {
    if (!o->activeInHierarchy() || !o->CompareTag(tag)) return;
    for (auto& c : o->components())
      if (auto* col = dynamic_cast<const Collider2D*>(c.get())) out.push_back(col);
  });
  return out;
}

bool PointerPiece::Owns(const GameObject&) const { return false; }

bool PointerPiece::Reaches(const GameObject& hit, const GameObject& aim) const {
  return &hit == &aim || hit.parent() == &aim;
}

Vec2 PointerWorldPoint() {
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  Vec2 screen = Input::mousePosition();
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {world.x, world.y};
}

std::string PathBelow(const GameObject& root, const GameObject& o) {
  std::string p;
  // Builds from the leaf upwards: "Pin1", then "Pins/Pin1". The name of root is left out, so o
  // equal to root gives an empty string; if root is not an ancestor, the path starts at the top of
  // the tree.
  for (const GameObject* g = &o; g && g != &root; g = g->parent()) p = g->name() + (p.empty() ? "" : "/" + p);
  return p;
}

}  // namespace pf
