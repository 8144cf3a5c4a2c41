/*
 * Moves balls that touch the portal to its exit, and collapses the portal when poison touches it.
 * OnTriggerEnter2D does the teleport or sets portalCollapse; Update then shrinks the parent object
 * while that flag is set, and looks for an exit as long as none is linked. A collapse also raises
 * Kestrun's LevelFailed flag.
 */
#include "pieces/portal_script.hpp"

#include <cmath>
#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/hazard_record.hpp"
#include "pieces/kestrun.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(PortalScript, [](auto& t) {
  t.field("targetPortal", &PortalScript::targetPortal);
  t.field("portalCollapse", &PortalScript::portalCollapse);
  t.field("teleportSound", &PortalScript::teleportSound);
});

namespace {
Vec3 MoveTowards3(Vec3 cur, Vec3 target, float maxStep) {
  Vec3 d = target - cur;
  float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Returning the target when it is within one step prevents overshoot, and the zero test keeps
  // the division below from dividing by 0.
  if (dist <= maxStep || dist == 0.0f) return target;
  return cur + d * (maxStep / dist);
}
}  // namespace

void PortalScript::OnTriggerEnter2D(Collider2D* other) {
  GameObject* o = other->gameObject();
  if (o->CompareTag(tags::Balls)) {
    if (!targetPortal) {
      // No exit anywhere: the ball stays where it is rather than going nowhere.
      if (!warnedNoExit_) Log::Warning("portal '" + gameObject()->path() + "' has no exit; balls stay where they are");
      warnedNoExit_ = true;
    } else {
      o->transform.setPosition(targetPortal->transform.position());
      auto* rb = o->GetComponent<Rigidbody2D>();
      if (!rb) throw std::runtime_error("ball '" + o->path() + "' has no Rigidbody2D");
      // The velocity is replaced, not added to, so a ball leaves the exit at speed 1 along
      // negative y however fast it came in.
      rb->setVelocity({0, -1});
      // A sound still playing is left to finish, so a stream of balls does not restart it.
      if (teleportSound && !teleportSound->isPlaying()) teleportSound->Play();
    }
  }
  if (o->CompareTag(tags::Poison)) {
    // Tested before the flag is set, so only the contact that starts the collapse is recorded.
    if (!portalCollapse) RecordHazard("portal", *gameObject(), o);
    portalCollapse = true;
    auto* box = GetComponent<BoxCollider2D>();
    if (!box) throw std::runtime_error("portal '" + gameObject()->path() + "' has no BoxCollider2D");
    box->setEnabled(false);
    Kestrun::LevelFailed = true;
  }
}

void PortalScript::Update() {
  if (portalCollapse) {
    GameObject* body = gameObject()->parent();
    if (!body) throw std::runtime_error("portal '" + gameObject()->path() + "' has no parent to shrink");
    // The scale shrinks by 10 units per second: from (1, 1, 1), a distance of about 1.73, it
    // reaches zero in about 0.17 s.
    body->transform.localScale = MoveTowards3(body->transform.localScale, {0, 0, 0}, 10 * Time::deltaTime);
  }
  if (!targetPortal) {
    // While two boards overlap there may be two exits: take the nearest, the one on this board.
    Vec3 here = transform().position();
    GameObject* best = nullptr;
    float bestD = std::numeric_limits<float>::max();
    for (GameObject* exit : scene()->FindGameObjectsWithTag(tags::EndPortal)) {
      Vec3 d = exit->transform.position() - here;
      // Depth is left out, and the squared distance is enough to rank the exits.
      float dd = d.x * d.x + d.y * d.y;
      if (dd < bestD) {
        bestD = dd;
        best = exit;
      }
    }
    if (best) targetPortal = best;
  }
}

}  // namespace pf
