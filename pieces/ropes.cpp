#include "pieces/ropes.hpp"

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "pieces/tags.hpp"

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
PF_REGISTER_COMPONENT(Weights, [](auto& t) { t.field("distanceFromChainEnd", &Weights::distanceFromChainEnd); });
PF_REGISTER_COMPONENT(RopeCutters, [](auto&) {});

namespace {
}

void Ropes::Start() { GenerateRopes(); }

void Ropes::GenerateRopes() {
  if (links <= 0) return;
  Rigidbody2D* above = hook.get();  // none: the chain hangs from the world
  for (int i = 0; i < links; ++i) {
    GameObject* link = scene()->Instantiate(*linkPrefab, gameObject());
    auto* joint = link->GetComponent<HingeJoint2D>();
    auto* body = link->GetComponent<Rigidbody2D>();
    if (!joint || !body) throw std::runtime_error("Ropes.linkPrefab needs a Rigidbody2D and a HingeJoint2D");
    if (!hingeToBreak) hingeToBreak = joint;
    joint->setConnectedBody(above);
    if (i < links - 1) above = body;
    else weigth->ConnectRopeEnd(body);
  }
}

// A rope built without links has no joint to release: nothing to do.
void Ropes::BreakLink() {
  if (hingeToBreak) hingeToBreak->setEnabled(false);
}

void Weights::ConnectRopeEnd(Rigidbody2D* endRB) {
  auto* joint = gameObject()->AddComponent<HingeJoint2D>();
  joint->setAutoConfigureConnectedAnchor(false);
  joint->setConnectedBody(endRB);
  joint->setAnchor({0, 0});
  joint->setConnectedAnchor({0, -distanceFromChainEnd});
}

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
