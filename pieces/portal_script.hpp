#pragma once
#include "engine/engine.hpp"

namespace pf {

class AudioSource;

// An entry that moves every ball reaching it to its exit, dropping out at one unit per second;
// poison collapses and closes it.
class PortalScript : public Component {
 public:
  Link<GameObject> targetPortal;
  bool portalCollapse = false;
  Link<AudioSource> teleportSound;  // heard as a ball goes through, unless still sounding (optional)

  void OnTriggerEnter2D(Collider2D* other) override;
  void Update() override;

 private:
  bool warnedNoExit_ = false;
};

}  // namespace pf
