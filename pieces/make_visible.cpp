/*
 * Registers makeVisible as a component without fields or ops.
 */
#include "pieces/make_visible.hpp"

namespace pf {

PF_REGISTER_COMPONENT(makeVisible, [](auto&) {});

}  // namespace pf
