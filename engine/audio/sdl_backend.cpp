#include <SDL.h>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"

namespace pf {

namespace {
void SDLCALL mixCallback(void* userdata, Uint8* stream, int bytes) {
  const int rate = *static_cast<const int*>(userdata);
  Mixer::Shared().Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)), rate);
}

// The callback reads the rate through this; one device per process.
int gRate = AudioClip::kSampleRate;
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
  auto failed = [&](const char* what) -> std::unique_ptr<SdlAudioBackend> {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return failed("SDL audio");
  SDL_AudioSpec want{}, have{};
  want.freq = AudioClip::kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;  // ~23 ms: short enough for taps to feel immediate
  want.callback = mixCallback;
  want.userdata = &gRate;
  // No allowed changes: SDL converts our mono float stream to whatever the device wants.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    auto r = failed("opening the audio device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return r;
  }
  gRate = have.freq;
  SDL_PauseAudioDevice(dev, 0);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(dev, have.freq));
}

SdlAudioBackend::~SdlAudioBackend() {
  SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace pf
