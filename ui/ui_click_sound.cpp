#include "ui/ui_click_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/ui/ui.hpp"

namespace pf {

PF_REGISTER_COMPONENT(UiClickSound, [](auto& t) { t.field("source", &UiClickSound::source); });

void UiClickSound::OnEnable() {
  // Held weakly: a click after this object is gone plays nothing.
  Link<AudioSource> s = source;
  ui::Button::onAnyClick = [s] {
    if (AudioSource* a = s.get()) a->Play();
  };
}

void UiClickSound::OnDisable() { ui::Button::onAnyClick = nullptr; }

}  // namespace pf
