#pragma once
// Sounds that follow what the screen does, so that nothing arrives in silence:
// - PopSound: a soft pop each time its object grows in from nothing (a panel's button row as
//   its entrance animation brings it in). Watches its own scale; plays once per showing.
// - CameraWhoosh: a whoosh each time the camera starts a slide (to the next board, or home).
#include "engine/engine.hpp"

namespace pf {

class AudioSource;
class CameraScript;

class PopSound : public Component {
 public:
  Link<AudioSource> sound;
  float shownAt = 0.05f;  // the scale from which it counts as shown

  void OnEnable() override;
  void LateUpdate() override;

 private:
  bool shown_ = false;
};

class CameraWhoosh : public Component {
 public:
  Link<AudioSource> sound;
  Link<CameraScript> camera;

  void LateUpdate() override;

 private:
  bool moving_ = false;
};

}  // namespace pf
