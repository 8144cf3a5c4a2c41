/*
 * Registers three visibility operations so they can be called by name.
 */
#include "ui/panel_switch.hpp"

namespace pf {
PF_REGISTER_COMPONENT(PanelSwitch, [](auto& t) {
  t.op("Show", &PanelSwitch::Show);
  t.op("Hide", &PanelSwitch::Hide);
  t.op("Toggle", &PanelSwitch::Toggle);
});
}  // namespace pf
