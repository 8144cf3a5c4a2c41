/*
 * Restarts a panel's tweens when it shows, and on Close plays them backwards before hiding it.
 */
#include "ui/gui_panel_transition.hpp"

#include <algorithm>

#include "engine/tween/tween.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_PanelTransition, [](auto& t) {
  t.field("tweens", &GUI_PanelTransition::tweens);
  t.op("Close", &GUI_PanelTransition::Close);
});

void GUI_PanelTransition::OnEnable() {
  for (auto& t : tweens) t->DORestart();
}

void GUI_PanelTransition::Close() {
  float longest = 0;
  for (auto& t : tweens) {
    t->DOPlayBackwards();
    // Waits for the tween that has run furthest: at 0.2 s and 0.3 s, the panel hides after 0.3 s.
    longest = std::max(longest, t->elapsed());
  }
  // Drops a hide still pending from an earlier Close, so only the newest wait counts.
  StopCoroutine("HideWhenRewound");
  StartCoroutine("HideWhenRewound", HideWhenRewound(longest));
}

Sequence GUI_PanelTransition::HideWhenRewound(float seconds) {
  co_await WaitUnscaled(seconds);
  gameObject()->SetActive(false);
}

}  // namespace pf
