#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace pf {

class Collider2D;
class GameObject;
class Tag;

// One thing the player can do on a board with the pointer, as the solver plays it.
struct PieceAction {
  std::string kind;                // "tap" (a pin), "turn" (a rotating pipe), "cut" (a rope), ...
  const GameObject* aim = nullptr;  // what the pointer goes down on
  int frames = 1;                  // how long the pointer is held
  int uses = 1;                    // how often one sequence may do it
  std::string label;               // for tables: the piece's name
};

// Where a press for an action counts, as the solver's report measures tap areas: the
// colliders a press may land on, the point a finger aims at (none: the centre of the aim's
// first collider), and a disc of `radius` round that point that takes presses too.
struct TapArea {
  std::vector<const Collider2D*> colliders;
  std::optional<Vec2> aimPoint;
  float radius = 0;
};

// A kind of piece the player works with the pointer. Each kind is one object, registered once
// in its own source with PF_REGISTER_POINTER_PIECE. The game's frame input offers every kind
// the pointer each frame, and the solver asks each for the actions a board offers (and its
// report for their tap areas), both in the kinds' `order`; neither names a kind. So a new
// tappable piece is its component, its kind, its tag and its content.
class PointerPiece {
 public:
  virtual ~PointerPiece() = default;
  // Where the kind comes in the frame input and in the solver's list (lower first).
  virtual int order() const = 0;
  // The kind of its actions in the solver's lists and stored solutions ("tap", "turn", ...),
  // by which the solver's report finds the kind again; a kind that leaves it empty cannot be
  // measured there.
  virtual std::string_view kind() const { return {}; }
  // Once a frame from the game's frame input. `tapsOpen`: no result panel is up, so a new
  // press may work the board. A kind that reads the pointer in its own component does nothing.
  virtual void OnFrame(bool tapsOpen) const = 0;
  // Before each physics step, from the game's frame input, with the game's frame clock at the
  // frames that step follows (`Time::gameFrame`): a kind that moves what the physics meets
  // brings it there. Most kinds do nothing.
  virtual void OnStep() const {}
  // Every action of this kind on `board`, in the order of the board's tree.
  virtual void ListActions(const GameObject& board, std::vector<PieceAction>& out) const = 0;
  // Whether `hit` (the top collider's object under a press) is this kind's to work, so that
  // another kind leaves the press to it.
  virtual bool Owns(const GameObject& hit) const;
  // Whether a press that finds `hit` works `aim` (the solver's check that nothing is drawn over
  // the piece): by default `hit` is `aim` or one of its direct children.
  virtual bool Reaches(const GameObject& hit, const GameObject& aim) const;
  // Where a press for this kind's action on `aim` counts: by default every active collider
  // of `aim` and below it.
  virtual TapArea TapAreaOf(const GameObject& aim) const;

  // The registered kinds in order, and the one whose actions are of `kind` (null if none).
  static const std::vector<const PointerPiece*>& All();
  static const PointerPiece* OfKind(std::string_view kind);
  static bool Add(const PointerPiece& kind);
};

// The pointer's point in the world through the main camera ("no main camera" without one).
Vec2 PointerWorldPoint();
// `o`'s path below `root` ("Pins/Pin1").
std::string PathBelow(const GameObject& root, const GameObject& o);
// The colliders of the active objects tagged `tag` at and below `root`, in the tree's order.
std::vector<const Collider2D*> CollidersTagged(const GameObject& root, const Tag& tag);

}  // namespace pf

// Registers a kind (a class derived from PointerPiece, named without its namespace) at start-up;
// written in namespace pf, after the kind.
#define PF_REGISTER_POINTER_PIECE(Kind)      \
  namespace {                                \
  const Kind kPointerPiece##Kind;            \
  }                                          \
  static const bool kPointerPieceAdded##Kind = ::pf::PointerPiece::Add(kPointerPiece##Kind)
