#include "pieces/pin_script.hpp"

#include <stdexcept>

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "pieces/board_events.hpp"
#include "pieces/pin_touch_look.hpp"
#include "pieces/pointer_piece.hpp"
#include "pieces/tags.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(PinScript, [](auto& t) {
  t.field("pinHeads", &PinScript::pinHeads);
  t.field("thisPinHead", &PinScript::thisPinHead);
  t.field("pinDirection", &PinScript::pinDirection);
  t.field("movementDistance", &PinScript::movementDistance);
  t.field("movementSpeed", &PinScript::movementSpeed);
  t.field("startMovement", &PinScript::startMovement);
  t.field("targetPosition", &PinScript::targetPosition);
  t.op("ChangePinHeads", &PinScript::ChangePinHeads);
});

void PinScript::Awake() {
  // The target first: a head missing from the content must not leave the pin without one.
  Vec3 p = transform().localPosition;
  targetPosition = pinDirection == Direction::horizontal ? Vec2{p.x + movementDistance, p.y}
                                                         : Vec2{p.x, p.y + movementDistance};
  ChangePinHeads();
}

void PinScript::ChangePinHeads() {
  int n = BoardEvents::Require().SelectedPinHead();
  thisPinHead->sprite = ElementAt(pinHeads, n, "PinScript", "pinHeads");
}

// The slide runs in frames of the game's own clock on game time, not per device frame: the
// physics steps meet the pin where they meet it at the game's own frame rate, whatever the
// device's, and a pull lands in the clock frame it lands in there.
void PinScript::slide(bool show) {
  if (!startMovement) return;
  Vec3& lp = transform().localPosition;
  if (!clock_.started()) at_ = {lp.x, lp.y};
  const float step = movementSpeed * static_cast<float>(Time::kGameFrame);
  for (int64_t f = clock_.Take(); f > 0 && (at_.x != targetPosition.x || at_.y != targetPosition.y); --f)
    at_ = MoveTowards(at_, targetPosition, step);
  Vec2 shown = at_;
  const float part = clock_.shownPart();
  if (show && part > 0) shown = MoveTowards(at_, targetPosition, step * part);
  lp = {shown.x, shown.y, 0};
}

void PinScript::FixedUpdate() { slide(false); }

void PinScript::Update() { slide(true); }

}  // namespace pf

// ---- the pin as a piece the player taps ----

namespace pf {
namespace {

// A pin's own bar or head under the pointer, even below a ball lying on it; else the pin
// whose head is nearest within its tap radius (a finger is wider than the head), unless the
// top collider is another kind's to work (a turning pipe's handle, a rope link).
PinScript* PinUnderPointer() {
  Vec2 world = PointerWorldPoint();
  auto all = Physics2D::OverlapPointAll(world);
  for (Collider2D* c : all)
    if (c->gameObject()->CompareTag(tags::Pin)) {
      PinScript* pin = c->gameObject()->GetComponentInParent<PinScript>();
      if (!pin) throw std::runtime_error("pin collider '" + c->gameObject()->path() + "' has no PinScript");
      return pin;
    }
  if (!all.empty())
    for (const PointerPiece* kind : PointerPiece::All())
      if (kind->Owns(*all.front()->gameObject())) return nullptr;
  PinTouchLook* look = PinTouchLook::Nearest(world);
  return look ? look->pin.get() : nullptr;
}

class PinTap : public PointerPiece {
 public:
  int order() const override { return 10; }
  std::string_view kind() const override { return "tap"; }
  // A press pulls the pin: it slides out, the pull sounds and the level's coins grow.
  void OnFrame(bool tapsOpen) const override {
    if (!tapsOpen || !Input::GetMouseButtonDown(0)) return;
    PinScript* pin = PinUnderPointer();
    if (!pin) return;
    pin->startMovement = true;
    RequireInstance(AudioManager::Instance, "AudioManager").pinMove->Play();
    BoardEvents::Require().OnPinPulled();
  }
  void ListActions(const GameObject& board, std::vector<PieceAction>& out) const override {
    for (PinScript* pin : board.GetComponentsInChildren<PinScript>())
      out.push_back({std::string(kind()), pin->gameObject(), 1, 1, pin->gameObject()->name()});
  }
  bool Reaches(const GameObject& hit, const GameObject& aim) const override {
    return hit.GetComponentInParent<PinScript>() == aim.GetComponent<PinScript>();
  }
  // The pin's colliders, and its head with the finger radius round it (PinTouchLook takes
  // those taps too); without the look, a child "Head" is where the finger aims.
  TapArea TapAreaOf(const GameObject& aim) const override {
    TapArea area{CollidersTagged(aim, tags::Pin), std::nullopt, 0};
    const PinTouchLook* look = aim.GetComponent<PinTouchLook>();
    if (look && look->head) {
      area.aimPoint = look->head->transform().position().xy();
      area.radius = look->tapRadius;
    } else {
      for (auto& ch : aim.children())
        if (ch->name() == "Head" && ch->CompareTag(tags::Pin)) area.aimPoint = ch->transform.position().xy();
    }
    return area;
  }
};

}  // namespace

PF_REGISTER_POINTER_PIECE(PinTap);

}  // namespace pf
