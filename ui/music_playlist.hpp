#pragma once
// The background music as a list of pieces: when one ends, the next begins on the same source.
#include <vector>

#include "engine/audio/clip.hpp"
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

class MusicPlaylist : public Component {
 public:
  Link<AudioSource> source;  // the music cue; its clip is the piece playing
  std::vector<AudioClipRef> pieces;
  int current = 0;

  void Update() override;

 private:
  bool wasSounding_ = false;
};

}  // namespace pf
