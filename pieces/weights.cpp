/*
 * Hangs the weight from a rope's last link by a hinge added at run time.
 */
#include "pieces/weights.hpp"

#include "engine/physics/physics.hpp"

namespace pf {

PF_REGISTER_COMPONENT(Weights, [](auto& t) { t.field("distanceFromChainEnd", &Weights::distanceFromChainEnd); });

void Weights::ConnectRopeEnd(Rigidbody2D* endRB) {
  auto* joint = gameObject()->AddComponent<HingeJoint2D>();
  joint->setAutoConfigureConnectedAnchor(false);
  joint->setConnectedBody(endRB);
  joint->setAnchor({0, 0});
  // By default the weight's origin is pinned 0.6 below the link's origin.
  joint->setConnectedAnchor({0, -distanceFromChainEnd});
}

}  // namespace pf
