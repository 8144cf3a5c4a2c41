#include "ui/music_playlist.hpp"

#include "engine/audio/audio_source.hpp"

namespace pf {

PF_REGISTER_COMPONENT(MusicPlaylist, [](auto& t) {
  t.field("source", &MusicPlaylist::source);
  t.field("pieces", &MusicPlaylist::pieces);
  t.field("current", &MusicPlaylist::current);
});

void MusicPlaylist::Update() {
  if (!source || pieces.empty()) return;
  AudioSource& s = *source;
  bool sounding = s.isPlaying();
  // Ended by itself: not paused (the music switch, the background) and not sounding any more.
  if (wasSounding_ && !sounding && !s.isPaused() && s.isActiveAndEnabled()) {
    current = (current + 1) % static_cast<int>(pieces.size());
    s.clip = pieces[static_cast<size_t>(current)];
    s.Play();
    sounding = true;
  }
  wasSounding_ = sounding;
}

}  // namespace pf
