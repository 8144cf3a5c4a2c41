/*
 * Ends the application through the platform layer when quitting is confirmed.
 */
#include "ui/gui_quit.hpp"

#include "engine/platform/platform.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_Quit, [](auto& t) { t.op("Yes", &GUI_Quit::Yes); });

void GUI_Quit::Yes() { Platform::Quit(); }

}  // namespace pf
