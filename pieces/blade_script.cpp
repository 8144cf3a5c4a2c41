/*
 * Turns its object by a fixed angle on each Update call.
 */
#include "pieces/blade_script.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BladeScript, [](auto&) {});

void BladeScript::Update() { transform().Rotate(5); }

}  // namespace pf
