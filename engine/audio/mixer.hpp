#pragma once
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/clip.hpp"

namespace pf {

// Unity-style global listener: gain over every source and a switch that holds all output.
// Atomic because the mixer reads them on the audio thread.
struct AudioListener {
  static inline std::atomic<float> volume{1.0f};  // 0..1
  static inline std::atomic<bool> pause{false};
};

// Linear up to the knee, then bends smoothly towards ±1 so that many sources at once
// saturate gently instead of clicking.
inline float SoftClip(float x) {
  constexpr float knee = 0.8f;
  float a = std::fabs(x);
  if (a <= knee) return x;
  float bent = knee + (1 - knee) * std::tanh((a - knee) / (1 - knee));
  return x < 0 ? -bent : bent;
}

// The playback state of one source as the mixer sees it. Guarded by the mixer's mutex.
struct Voice {
  std::shared_ptr<const AudioClip> clip;
  std::unique_ptr<ClipStream> stream;  // makes a streamed clip's samples as they are mixed
  double position = 0;  // seconds into the clip
  float volume = 1, pitch = 1;
  bool loop = false, mute = false;
  bool playing = false, paused = false;
  bool sounding() const { return playing && !paused && clip; }
};

// Every voice of the games being run (one mixer for each line of games, see
// EngineContext::shared: games on two threads never move each other's voices). The game's
// thread starts and stops voices; a backend moves them on: the SDL callback by mixing, the
// null backend by the frame's real time. Both advance positions the same way, so "is it
// still playing" reads the same with or without a device.
class Mixer {
 public:
  static Mixer& Shared();

  std::shared_ptr<Voice> NewVoice();
  void Remove(const Voice* v);
  std::mutex& mutex() { return mutex_; }

  // Moves every sounding voice on by `seconds` of real time without producing samples.
  void Advance(double seconds);
  // Writes `frames` mono samples at `rate` Hz: the sum of the sounding voices, each at its
  // volume times the listener volume, soft-clipped. Silence (positions held) while the
  // listener is paused.
  void Mix(float* out, int frames, int rate);

 private:
  // Advances one voice by `seconds` of clip time; false once it ran off a non-looping end.
  static bool Step(Voice& v, double seconds);
  std::mutex mutex_;
  std::vector<std::shared_ptr<Voice>> voices_;
};

}  // namespace pf
