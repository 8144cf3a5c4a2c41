/*
 * Sums the sounding voices into one mono block, or moves them on by time alone when no block is
 * asked for. Both paths go through Step, which wraps a looping voice and stops one that has run
 * off its end. Each holds the mutex for its whole pass over the voices.
 */
#include "engine/audio/mixer.hpp"

#include <algorithm>

#include "engine/core/context.hpp"

namespace pf {

Mixer& Mixer::Shared() { return EngineContext::Current().shared<Mixer>(); }

std::shared_ptr<Voice> Mixer::NewVoice() {
  auto v = std::make_shared<Voice>();
  std::lock_guard lock(mutex_);
  voices_.push_back(v);
  return v;
}

void Mixer::Remove(const Voice* v) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [v](const std::shared_ptr<Voice>& p) { return p.get() == v; });
}

bool Mixer::Step(Voice& v, double seconds) {
  const double len = v.clip->length();
  v.position += seconds;
  if (v.position < len) return true;
  if (v.loop && len > 0) {
    // A step may overshoot by more than one length: a 2 s loop that reaches 5 s goes on from 1 s.
    // A clip of length 0 never gets here and stops instead.
    v.position = std::fmod(v.position, len);
    return true;
  }
  v.position = 0;
  v.playing = false;
  return false;
}

void Mixer::Advance(double seconds) {
  if (AudioListener::pause || seconds <= 0) return;
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v->sounding()) Step(*v, seconds * std::max(v->pitch, 0.0f));
}

void Mixer::Mix(float* out, int frames, int rate) {
  std::fill(out, out + frames, 0.0f);
  if (AudioListener::pause || frames <= 0 || rate <= 0) return;
  const float listener = std::clamp(AudioListener::volume.load(), 0.0f, 1.0f);
  std::lock_guard lock(mutex_);
  for (auto& vp : voices_) {
    Voice& v = *vp;
    if (!v.sounding()) continue;
    const std::vector<float>& s = v.clip->samples;
    // The stream is read only while it is bound to this clip's own recipe. Otherwise the stored
    // samples are used; with none of those the voice adds nothing but still moves on.
    ClipStream* stream = v.clip->stream && v.stream && v.stream->recipe() == v.clip->stream.get() ? v.stream.get() : nullptr;
    const size_t size = stream ? stream->frames() : s.size();
    const float first = stream ? v.clip->first : size ? s[0] : 0.0f;
    const float gain = v.mute ? 0.0f : std::max(v.volume, 0.0f) * listener;
    const double step = std::max(v.pitch, 0.0f) / rate;  // clip seconds per output sample
    for (int i = 0; i < frames; ++i) {
      // Linear interpolation between the clip's samples at the fractional position.
      double at = v.position * AudioClip::kSampleRate;
      size_t i0 = static_cast<size_t>(at);
      if (i0 < size) {
        float frac = static_cast<float>(at - static_cast<double>(i0));
        float a = stream ? stream->At(i0) : s[i0];
        // After the last sample the line leads to the first one when looping, else to 0.
        float b = i0 + 1 < size ? (stream ? stream->At(i0 + 1) : s[i0 + 1]) : (v.loop ? first : 0.0f);
        out[i] += gain * (a + (b - a) * frac);
      }
      if (!Step(v, step)) break;
    }
  }
  for (int i = 0; i < frames; ++i) out[i] = SoftClip(out[i]);
}

}  // namespace pf
