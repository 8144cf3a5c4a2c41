/*
 * Registers Kestrun's three event lists as named fields; the per-game flags are not registered
 * here.
 */
#include "pieces/kestrun.hpp"

namespace pf {

PF_REGISTER_COMPONENT(Kestrun, [](auto& t) {
  t.field("OnLevelCompleteEvent", &Kestrun::OnLevelCompleteEvent);
  t.field("OnLevelFailedEvent", &Kestrun::OnLevelFailedEvent);
  t.field("OnHeartCompleteEvent", &Kestrun::OnHeartCompleteEvent);
});

}  // namespace pf
