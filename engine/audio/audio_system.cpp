#include "engine/audio/audio_system.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/mixer.hpp"

namespace pf {

void NullAudioBackend::BeginFrame() { Mixer::Shared().Advance(Time::unscaledDeltaTime); }

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

void AudioSystem::BeginFrame() {
  AudioSource::SyncAll();
  backend_->BeginFrame();
}

// Changes made during the frame reach the device now rather than a frame later. Without a
// device nothing reads them before the next frame's start, which syncs them anyway.
void AudioSystem::EndFrame() {
  if (backend_->mixesDuringFrame()) AudioSource::SyncAll();
}

std::unique_ptr<AudioSystem> CreateAudioSystem(bool headless) {
  if (headless) return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>());
  std::string error;
  if (auto sdl = SdlAudioBackend::Open(&error)) {
    Log::Info("audio: SDL device at " + std::to_string(sdl->sampleRate()) + " Hz");
    return std::make_unique<AudioSystem>(std::move(sdl));
  }
  Log::Warning("audio: no sound device (" + error + "); the game runs silent");
  return std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>());
}

}  // namespace pf
