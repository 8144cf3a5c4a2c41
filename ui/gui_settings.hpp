#pragma once
#include "engine/engine.hpp"

namespace pf {

// The settings panel: sound and music switches (not stored; every launch starts with both
// on) and the privacy-policy link.
class GUI_Settings : public Component {
 public:
  Link<GameObject> soundOn, soundOff, musicOn, musicOff;
  bool music = true;
  bool sound = true;

  void ToggleSound();
  void ToggleMusic();
  void PrivacyPolicy();
};

}  // namespace pf
