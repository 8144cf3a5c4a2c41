// The rotating pipe as a piece the player turns: while the pointer is held on its handle (a
// collider tagged RotationPipe), the pipe (the handle's parent) turns 2 degrees a frame.
#include "engine/core/tree_walk.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/pointer_piece.hpp"
#include "pieces/tags.hpp"

namespace pf {
namespace {

constexpr int kTurnFrames = 45;  // the solver's turn: a quarter turn at 2 degrees a frame
constexpr int kTurnUses = 3;

class RotationPipeTurn : public PointerPiece {
 public:
  int order() const override { return 20; }
  std::string_view kind() const override { return "turn"; }
  // Turned once per frame while held, whether or not a result panel is up.
  void OnFrame(bool) const override {
    if (!Input::GetMouseButton(0)) return;
    Collider2D* hit = Physics2D::OverlapPoint(PointerWorldPoint());
    if (hit && hit->gameObject()->CompareTag(tags::RotationPipe)) {
      if (GameObject* pipe = hit->gameObject()->parent()) pipe->transform.Rotate(-2);
    }
  }
  bool Owns(const GameObject& hit) const override { return hit.CompareTag(tags::RotationPipe); }
  // Every handle of the pipe the aimed handle turns.
  TapArea TapAreaOf(const GameObject& aim) const override {
    return {CollidersTagged(aim.parent() ? *aim.parent() : aim, tags::RotationPipe), std::nullopt, 0};
  }
  void ListActions(const GameObject& board, std::vector<PieceAction>& out) const override {
    WalkTree(&board, [&](const GameObject* o) {
      if (o->CompareTag(tags::RotationPipe) && o->GetComponent<Collider2D>()) {
        const GameObject* pipe = o->parent() ? o->parent() : o;
        out.push_back({std::string(kind()), o, kTurnFrames, kTurnUses, pipe->name()});
      }
    });
  }
};

}  // namespace

PF_REGISTER_POINTER_PIECE(RotationPipeTurn);

}  // namespace pf
