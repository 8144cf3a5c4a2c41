// The rotating pipe as a piece the player turns: while the pointer is held on its handle (a
// collider tagged RotationPipe), the pipe (the handle's parent) turns 2 degrees a frame of
// the game's own clock (Time::kGameFrame), so that it turns as fast at every frame rate.
#include <algorithm>

#include "engine/core/time.hpp"
#include "engine/core/tree_walk.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/pointer_piece.hpp"
#include "pieces/tags.hpp"

namespace pf {
namespace {

constexpr int kTurnFrames = 45;  // the solver's turn: a quarter turn at 2 degrees a frame
constexpr int kTurnUses = 3;

// The last clock frame the game's pipes were turned through while the pointer was held (a
// pointer turns one at a time).
struct Turned {
  int64_t through = 0;
};

void turnTo(int64_t upTo) {
  if (!Input::GetMouseButton(0)) return;
  int64_t& through = EngineContext::Current().own<Turned>().through;
  if (Input::GetMouseButtonDown(0)) through = std::max(through, Time::NextGameFrame() - 1);
  if (upTo <= through) return;
  const int64_t frames = upTo - through;
  through = upTo;
  Collider2D* hit = Physics2D::OverlapPoint(PointerWorldPoint());
  if (!hit || !hit->gameObject()->CompareTag(tags::RotationPipe)) return;
  if (GameObject* pipe = hit->gameObject()->parent())
    for (int64_t f = 0; f < frames; ++f) pipe->transform.Rotate(-2);
}

class RotationPipeTurn : public PointerPiece {
 public:
  int order() const override { return 20; }
  std::string_view kind() const override { return "turn"; }
  // Turned for each clock frame this frame reached while held, whether or not a result panel
  // is up: the frames since the last one take the pointer as it is now, and a press turns it
  // from the clock frame it lands in at the game's own frame rate.
  void OnFrame(bool) const override { turnTo(Time::gameFrame); }
  // And before each physics step up to the frames that step follows, so that the physics
  // meets the pipe as at the game's own frame rate (the frame's input is in by then).
  void OnStep() const override { turnTo(Time::gameFrame); }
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
