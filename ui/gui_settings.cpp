/*
 * Switches sound and music on and off, and swaps the on and off objects to match. The two work
 * differently: sound sets the listener's volume, while music pauses or plays its one source and
 * tells the audio manager.
 */
#include "ui/gui_settings.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/instance.hpp"
#include "game/game_manager.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_Settings, [](auto& t) {
  t.field("soundOn", &GUI_Settings::soundOn);
  t.field("soundOff", &GUI_Settings::soundOff);
  t.field("musicOn", &GUI_Settings::musicOn);
  t.field("musicOff", &GUI_Settings::musicOff);
  t.field("music", &GUI_Settings::music);
  t.field("sound", &GUI_Settings::sound);
  t.op("ToggleSound", &GUI_Settings::ToggleSound);
  t.op("ToggleMusic", &GUI_Settings::ToggleMusic);
  t.op("PrivacyPolicy", &GUI_Settings::PrivacyPolicy);
});

void GUI_Settings::ToggleSound() {
  // The value before the flip picks the branch: true on entry ends with volume 0 and soundOff
  // showing.
  bool was = sound;
  sound = !sound;
  if (was) {
    AudioListener::volume = 0;
    soundOn->SetActive(false);
    soundOff->SetActive(true);
  } else {
    soundOn->SetActive(true);
    soundOff->SetActive(false);
    AudioListener::volume = 1;
  }
}

void GUI_Settings::ToggleMusic() {
  bool was = music;
  music = !music;
  // Fetched before the music objects change, since both branches and the switch below need it.
  AudioManager& audio = RequireInstance(AudioManager::Instance, "AudioManager");
  // The sound manager resumes the music after the background only while the switch is on.
  audio.musicSwitchOn = music;
  if (was) {
    audio.mainMusic->Pause();
    musicOn->SetActive(false);
    musicOff->SetActive(true);
  } else {
    musicOn->SetActive(true);
    musicOff->SetActive(false);
    audio.mainMusic->Play();
  }
}

void GUI_Settings::PrivacyPolicy() { RequireInstance(GameManager::Instance, "GameManager").PrivacyPolicyButton(); }

}  // namespace pf
