/*
 * Names the game's sound cues for the trace and pauses or resumes them as a group. Awake claims
 * the shared instance and then labels the linked sources; TogglePauseSources later walks the same
 * nine links. Both lists must be kept in step with the fields, or a new cue goes unnamed or keeps
 * playing through a pause.
 */
#include "sound/audio_manager.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"

namespace pf {

PF_REGISTER_COMPONENT(AudioManager, [](auto& t) {
  t.field("mainMusic", &AudioManager::mainMusic);
  t.field("pinMove", &AudioManager::pinMove);
  t.field("levelCompletePanel", &AudioManager::levelCompletePanel);
  t.field("levelFailedPanel", &AudioManager::levelFailedPanel);
  t.field("ballsPop", &AudioManager::ballsPop);
  t.field("levelCompleteConfetti", &AudioManager::levelCompleteConfetti);
  t.field("deathByAcid", &AudioManager::deathByAcid);
  t.field("ballsCollide", &AudioManager::ballsCollide);
  t.field("levelCompletePreSound", &AudioManager::levelCompletePreSound);
  t.field("musicSwitchOn", &AudioManager::musicSwitchOn);
  t.op("TogglePauseSources", &AudioManager::TogglePauseSources);
});

void AudioManager::Awake() {
  if (!ClaimSingleInstance(Instance, this)) return;
  // Each cue is reported in the trace by the name the game plays it by.
  const std::pair<const char*, Link<AudioSource>*> cues[] = {
      {"mainMusic", &mainMusic}, {"pinMove", &pinMove}, {"levelCompletePanel", &levelCompletePanel},
      {"levelFailedPanel", &levelFailedPanel}, {"ballsPop", &ballsPop},
      {"levelCompleteConfetti", &levelCompleteConfetti}, {"deathByAcid", &deathByAcid},
      {"ballsCollide", &ballsCollide}, {"levelCompletePreSound", &levelCompletePreSound}};
  for (auto& [name, link] : cues)
    if (AudioSource* s = link->get()) s->cueName = name;
}

void AudioManager::OnDestroy() {
  // A duplicate being destroyed must not clear the slot of the instance in use.
  if (Instance == this) Instance = nullptr;
}

void AudioManager::TogglePauseSources(bool pause) {
  Link<AudioSource>* cues[] = {&mainMusic, &pinMove, &levelCompletePanel, &levelFailedPanel, &ballsPop,
                               &levelCompleteConfetti, &deathByAcid, &ballsCollide, &levelCompletePreSound};
  for (auto* c : cues) {
    // Only resuming looks at the switch: pausing stops the music either way, and with the switch
    // off a resume brings back the other eight cues.
    if (!pause && c == &mainMusic && !musicSwitchOn) continue;
    if (pause) (*c)->Pause();
    else (*c)->UnPause();
  }
}

}  // namespace pf
