#include "pieces/rope_cutters.hpp"

#include <stdexcept>

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(RopeCutters, [](auto&) {});

void RopeCutters::Update() {
  if (!Input::GetMouseButton(0)) return;
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  Vec2 screen = Input::mousePosition();
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  Collider2D* hit = Physics2D::OverlapPoint({world.x, world.y});
  if (!hit || !hit->gameObject()->CompareTag(tags::Link)) return;
  if (auto* joint = hit->gameObject()->GetComponent<HingeJoint2D>()) joint->setEnabled(false);
}

}  // namespace pf
