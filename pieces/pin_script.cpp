#include "pieces/pin_script.hpp"

#include "engine/render/sprite_renderer.hpp"
#include "pieces/board_events.hpp"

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

void PinScript::Update() {
  if (!startMovement) return;
  Vec3& lp = transform().localPosition;
  Vec2 next = MoveTowards({lp.x, lp.y}, targetPosition, movementSpeed * Time::deltaTime);
  lp = {next.x, next.y, 0};
}

}  // namespace pf
