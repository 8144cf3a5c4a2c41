/*
 * Slides the camera to a target height and keeps the gameplay panel hidden for the length of the
 * slide. MoveCamera shifts the target and hides the panel; LateUpdate then takes one step per
 * frame and, on arrival, shows the panel again and lets the next move in.
 */
#include "game/camera_script.hpp"

#include <nlohmann/json.hpp>

#include "engine/platform/trace.hpp"
#include "game/game_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(CameraScript, [](auto& t) {
  t.field("moveSpeed", &CameraScript::moveSpeed);
  t.field("targetPositionY", &CameraScript::targetPositionY);
  t.field("moving", &CameraScript::moving);
});

void CameraScript::MoveCamera(float position) {
  if (moving) return;
  RequireInstance(GameManager::Instance, "GameManager").gameplayPanel->SetActive(false);
  moving = true;
  // Moves add to the target and not to the camera's position: from 0, two moves of -38.4 lead to
  // -76.8.
  targetPositionY += position;
  Trace::Record("camera", {{"event", "move"}, {"targetY", targetPositionY}, {"y", transform().position().y}});
}

void CameraScript::LateUpdate() {
  if (!moving) return;
  Vec3 p = transform().position();
  Vec2 next = MoveTowards({p.x, p.y}, {0, targetPositionY}, moveSpeed * Time::deltaTime);
  transform().setPosition({next.x, next.y, -10});
  // The exact comparison needs MoveTowards to return the target itself on the last step.
  if (next.y == targetPositionY) {
    moving = false;
    RequireInstance(GameManager::Instance, "GameManager").gameplayPanel->SetActive(true);
    Trace::Record("camera", {{"event", "arrive"}, {"targetY", targetPositionY}, {"y", next.y}});
  }
}

}  // namespace pf
