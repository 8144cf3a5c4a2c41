#include <SDL.h>

#include "engine/audio/audio_system.hpp"
#include "engine/audio/mixer.hpp"

namespace pf {

namespace {
// What the callback mixes, and at what rate; one device per process, opened by the game
// whose voices it plays (the callback runs on SDL's thread, outside that game's context).
struct Device {
  Mixer* mixer = nullptr;
  int rate = AudioClip::kSampleRate;
};
Device gDevice;

void SDLCALL mixCallback(void* userdata, Uint8* stream, int bytes) {
  const Device& d = *static_cast<const Device*>(userdata);
  d.mixer->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)), d.rate);
}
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
  gDevice.mixer = &Mixer::Shared();
  want.userdata = &gDevice;
  // No allowed changes: SDL converts our mono float stream to whatever the device wants.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    auto r = failed("opening the audio device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return r;
  }
  gDevice.rate = have.freq;  // the device starts paused: no callback runs yet
  SDL_PauseAudioDevice(dev, 0);
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(dev, have.freq));
}

SdlAudioBackend::~SdlAudioBackend() {
  SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace pf
