/*
 * Plays a sound on the frame a watched condition turns from false to true. Each component compares
 * the present state with the one kept from the frame before.
 */
#include "ui/pop_sound.hpp"

#include "engine/audio/audio_source.hpp"
#include "game/camera_script.hpp"

namespace pf {

PF_REGISTER_COMPONENT(PopSound, [](auto& t) {
  t.field("sound", &PopSound::sound);
  t.field("shownAt", &PopSound::shownAt);
});

PF_REGISTER_COMPONENT(CameraWhoosh, [](auto& t) {
  t.field("sound", &CameraWhoosh::sound);
  t.field("camera", &CameraWhoosh::camera);
});

// Shown already when enabled (drawn whole from the start): nothing to announce.
void PopSound::OnEnable() { shown_ = gameObject()->transform.localScale.x > shownAt; }

void PopSound::LateUpdate() {
  bool shown = gameObject()->transform.localScale.x > shownAt;
  if (shown && !shown_) {
    if (AudioSource* s = sound.get()) s->Play();
  }
  // Stored on every frame, so shrinking back to shownAt or below readies the next pop.
  shown_ = shown;
}

void CameraWhoosh::LateUpdate() {
  CameraScript* cam = camera.get();
  // A missing camera counts as standing still.
  bool moving = cam && cam->moving;
  if (moving && !moving_) {
    if (AudioSource* s = sound.get()) s->Play();
  }
  moving_ = moving;
}

}  // namespace pf
