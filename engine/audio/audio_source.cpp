#include "engine/audio/audio_source.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/platform/trace.hpp"

namespace pf {

namespace {
// Live sources, main thread only, so that field changes reach the mixer once a frame.
struct LiveSources {
  std::vector<AudioSource*> list;
};
std::vector<AudioSource*>& liveSources() { return EngineContext::Current().shared<LiveSources>().list; }
}  // namespace

AudioSource::AudioSource() : voice_(Mixer::Shared().NewVoice()) { liveSources().push_back(this); }

// A copy (template instance) takes the content's settings and gets a voice of its own,
// silent until played.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), volume(o.volume), pitch(o.pitch), loop(o.loop), playOnAwake(o.playOnAwake),
      mute(o.mute), cueName(o.cueName), voice_(Mixer::Shared().NewVoice()) {
  liveSources().push_back(this);
}

AudioSource::~AudioSource() {
  std::erase(liveSources(), this);
  Mixer::Shared().Remove(voice_.get());
}

void AudioSource::syncLocked() {
  voice_->volume = volume;
  voice_->pitch = pitch;
  voice_->loop = loop;
  voice_->mute = mute;
}

void AudioSource::Play() {
  const GameObject* o = gameObject();
  if (Trace::Wanted("sound")) Trace::Record("sound", {{"cue", cueName.empty() ? (o ? o->name() : std::string()) : cueName}});
  // A streamed clip is read through a stream of the voice's own, made here rather than on
  // the mixer's thread (which never swaps it, so it is read here unlocked) and then kept for
  // whatever streamed clip the voice plays next.
  std::unique_ptr<ClipStream> fresh;
  const ClipRecipe* recipe = clip.clip ? clip.clip->stream.get() : nullptr;
  if (recipe && !voice_->stream) fresh = std::make_unique<ClipStream>(clip.clip->stream);
  std::lock_guard lock(Mixer::Shared().mutex());
  syncLocked();
  if (fresh) voice_->stream = std::move(fresh);
  else if (recipe && voice_->stream->recipe() != recipe) voice_->stream->Bind(clip.clip->stream);
  voice_->clip = clip.clip;
  voice_->position = 0;
  voice_->paused = false;
  voice_->playing = clip.clip != nullptr;
}

void AudioSource::Stop() {
  std::lock_guard lock(Mixer::Shared().mutex());
  voice_->playing = voice_->paused = false;
  voice_->position = 0;
}

void AudioSource::Pause() {
  std::lock_guard lock(Mixer::Shared().mutex());
  if (voice_->playing) voice_->paused = true;
}

void AudioSource::UnPause() {
  std::lock_guard lock(Mixer::Shared().mutex());
  voice_->paused = false;
}

bool AudioSource::isPaused() const {
  std::lock_guard lock(Mixer::Shared().mutex());
  return voice_->playing && voice_->paused;
}

bool AudioSource::isPlaying() const {
  std::lock_guard lock(Mixer::Shared().mutex());
  return voice_->sounding();
}

float AudioSource::time() const {
  std::lock_guard lock(Mixer::Shared().mutex());
  return static_cast<float>(voice_->position);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

// As on the engine this stands in for, a source that goes inactive stops.
void AudioSource::OnDisable() { Stop(); }

// Only playing voices (paused ones too) are mixed; Play() hands a stopped one its settings.
void AudioSource::SyncAll() {
  std::lock_guard lock(Mixer::Shared().mutex());
  for (AudioSource* s : liveSources())
    if (s->voice_->playing) s->syncLocked();
}

PF_REGISTER_COMPONENT(AudioSource, [](auto& t) {
  t.field("clip", &AudioSource::clip);
  t.field("volume", &AudioSource::volume);
  t.field("pitch", &AudioSource::pitch);
  t.field("loop", &AudioSource::loop);
  t.field("playOnAwake", &AudioSource::playOnAwake);
  t.field("mute", &AudioSource::mute);
  t.op("Play", &AudioSource::Play);
  t.op("Stop", &AudioSource::Stop);
  t.op("Pause", &AudioSource::Pause);
  t.op("UnPause", &AudioSource::UnPause);
  t.validate([](const AudioSource& s, LoadContext& ctx) {
    if (s.volume < 0 || s.volume > 1) ctx.fail("AudioSource.volume must be from 0 to 1");
    if (s.pitch <= 0) ctx.fail("AudioSource.pitch must be greater than 0");
  });
});

}  // namespace pf
