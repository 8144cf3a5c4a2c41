#include "pieces/rope_cutters.hpp"

#include <stdexcept>

#include "engine/audio/audio_source.hpp"
#include "engine/core/tree_walk.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/pointer_piece.hpp"
#include "pieces/ropes.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(RopeCutters, [](auto& t) { t.field("snapSound", &RopeCutters::snapSound); });

void RopeCutters::Update() {
  if (!Input::GetMouseButton(0)) return;
  Collider2D* hit = Physics2D::OverlapPoint(PointerWorldPoint());
  if (!hit || !hit->gameObject()->CompareTag(tags::Link)) return;
  auto* joint = hit->gameObject()->GetComponent<HingeJoint2D>();
  if (!joint || !joint->enabled()) return;
  joint->setEnabled(false);
  if (snapSound) snapSound->Play();
}

}  // namespace pf

// ---- the rope as a piece the player cuts ----

namespace pf {
namespace {

constexpr int kCutFrames = 2;  // the solver's cut: the pointer held on the top link

// The cut itself is the cutters' (above); the kind tells the other kinds that a press on a
// link is the rope's, and the solver where to cut.
class RopeCut : public PointerPiece {
 public:
  int order() const override { return 30; }
  std::string_view kind() const override { return "cut"; }
  void OnFrame(bool) const override {}
  bool Owns(const GameObject& hit) const override { return hit.CompareTag(tags::Link); }
  // Every link of the rope: a cut anywhere on it is the same cut.
  TapArea TapAreaOf(const GameObject& aim) const override {
    const GameObject* rope = &aim;
    for (const GameObject* o = &aim; o; o = o->parent())
      if (o->GetComponent<Ropes>()) {
        rope = o;
        break;
      }
    return {CollidersTagged(*rope, tags::Link), std::nullopt, 0};
  }
  void ListActions(const GameObject& board, std::vector<PieceAction>& out) const override {
    WalkTree(&board, [&](const GameObject* o) {
      if (!o->GetComponent<Ropes>()) return;
      const GameObject* top = nullptr;
      WalkTree(o, [&](const GameObject* g) {
        if (!g->CompareTag(tags::Link) || !g->GetComponent<Collider2D>()) return Walk::Next;
        top = g;
        return Walk::Stop;
      });
      if (!top) throw std::runtime_error("rope '" + PathBelow(board, *o) + "' has no link to cut");
      out.push_back({std::string(kind()), top, kCutFrames, 1, o->name()});
    });
  }
};

}  // namespace

PF_REGISTER_POINTER_PIECE(RopeCut);

}  // namespace pf
