#pragma once
#include <memory>
#include <string>

#include "engine/audio/clip.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/object.hpp"

namespace pf {

// Plays one clip. Content sets the fields; game code calls Play, Pause, UnPause and asks
// isPlaying. Playback goes on in real time whatever the game's time scale, as on a phone.
class AudioSource : public Component {
 public:
  AudioClipRef clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate
  bool loop = false;
  bool playOnAwake = false;  // starts playing whenever the source becomes active
  bool mute = false;
  // Set at run time by the sound manager for its cues; names this source in the trace.
  std::string cueName;

  AudioSource();
  AudioSource(const AudioSource& o);
  ~AudioSource() override;

  void Play();     // from the start, also when paused or already playing
  void Stop();     // back to the start, silent
  void Pause();    // holds the position; no effect unless playing
  void UnPause();  // goes on from a pause; no effect otherwise
  bool isPlaying() const;  // sounding now: false when paused, stopped or finished
  bool isPaused() const;   // held by Pause, waiting for UnPause or Play
  float time() const;      // seconds into the clip

  void OnEnable() override;
  void OnDisable() override;

  // Hands the fields that game code may have changed to the mixer (the audio system calls
  // this every frame).
  static void SyncAll();

 private:
  void syncLocked();
  std::shared_ptr<Voice> voice_;
};

}  // namespace pf
