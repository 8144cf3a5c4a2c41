/*
 * Deactivates a poison-tagged object when it enters the trigger; objects with other tags are left
 * alone.
 */
#include "pieces/acid_drum_script.hpp"

#include "engine/physics/physics.hpp"
#include "pieces/tags.hpp"

namespace pf {

PF_REGISTER_COMPONENT(AcidDrumScript, [](auto&) {});

void AcidDrumScript::OnTriggerEnter2D(Collider2D* other) {
  if (other->gameObject()->CompareTag(tags::Poison)) other->gameObject()->SetActive(false);
}

}  // namespace pf
