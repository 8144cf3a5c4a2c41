#pragma once
#include <memory>
#include <string>

#include "engine/engine.hpp"

namespace pf {

// Where the mixed sound goes.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual const char* name() const = 0;
  // Once a frame, at its start, after the frame's real time is known.
  virtual void BeginFrame() {}
  // Whether sound is mixed while the frame runs (a device's own thread); without it the
  // sources' settings are only read at the next frame's start.
  virtual bool mixesDuringFrame() const { return false; }
};

// No device at all (headless runs, tests, a machine without sound): moves every playing
// source on by the frame's real time, so a clip "plays" for exactly its length.
class NullAudioBackend : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  void BeginFrame() override;
};

// The SDL audio device: its callback mixes the sources on SDL's audio thread.
class SdlAudioBackend : public AudioBackend {
 public:
  // Opens the default output device; null with `error` set when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(std::string* error = nullptr);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;
  const char* name() const override { return "sdl"; }
  bool mixesDuringFrame() const override { return true; }
  int sampleRate() const { return rate_; }

 private:
  SdlAudioBackend(uint32_t device, int rate) : device_(device), rate_(rate) {}
  uint32_t device_;
  int rate_;
};

// The engine's audio step: hands the sources' settings to the mixer and drives the backend.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  void BeginFrame() override;
  void EndFrame() override;

 private:
  std::unique_ptr<AudioBackend> backend_;
};

// Headless: the null backend. With a window: the SDL device, or the null backend with a
// log line when no device opens.
std::unique_ptr<AudioSystem> CreateAudioSystem(bool headless);

}  // namespace pf
