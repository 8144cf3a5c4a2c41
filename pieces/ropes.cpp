/*
 * Builds a chain from the top down, connecting each link's hinge to the body made before it, and
 * gives the last body to the weight. BreakLink later drops the chain by disabling one remembered
 * joint.
 */
#include "pieces/ropes.hpp"

#include <stdexcept>

#include "engine/physics/physics.hpp"
#include "pieces/weights.hpp"

namespace pf {

PF_REGISTER_COMPONENT(Ropes, [](auto& t) {
  t.field("hook", &Ropes::hook);
  t.field("linkPrefab", &Ropes::linkPrefab);
  t.field("weigth", &Ropes::weigth);
  t.field("links", &Ropes::links);
  t.field("hingeToBreak", &Ropes::hingeToBreak);
  t.op("GenerateRopes", &Ropes::GenerateRopes);
  t.op("BreakLink", &Ropes::BreakLink);
});

void Ropes::Start() { GenerateRopes(); }

void Ropes::GenerateRopes() {
  if (links <= 0) return;
  Rigidbody2D* above = hook.get();  // none: the chain hangs from the world
  for (int i = 0; i < links; ++i) {
    GameObject* link = scene()->Instantiate(*linkPrefab, gameObject());
    auto* joint = link->GetComponent<HingeJoint2D>();
    auto* body = link->GetComponent<Rigidbody2D>();
    if (!joint || !body) throw std::runtime_error("Ropes.linkPrefab needs a Rigidbody2D and a HingeJoint2D");
    // A joint that is already set is kept; otherwise the first link's is taken.
    if (!hingeToBreak) hingeToBreak = joint;
    joint->setConnectedBody(above);
    // With 3 links, bodies 0 and 1 each hold the next link and body 2 goes to the weight.
    if (i < links - 1) above = body;
    else weigth->ConnectRopeEnd(body);
  }
}

// A rope built without links has no joint to release: nothing to do.
void Ropes::BreakLink() {
  if (hingeToBreak) hingeToBreak->setEnabled(false);
}

}  // namespace pf
