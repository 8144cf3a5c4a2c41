#include "pieces/board_events.hpp"

#include "engine/core/instance.hpp"

namespace pf {

// The game manager is the one implementer; the error reads as it did when pieces named it.
BoardEvents& BoardEvents::Require() { return RequireInstance(Current ? Current() : nullptr, "GameManager"); }

}  // namespace pf
