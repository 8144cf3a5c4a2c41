#pragma once
#include "engine/engine.hpp"

namespace pf {

// Lets content bindings show and hide an object (panels, effects) by operation name.
class PanelSwitch : public Component {
 public:
  void Show() { gameObject()->SetActive(true); }
  void Hide() { gameObject()->SetActive(false); }
  void Toggle() { gameObject()->SetActive(!gameObject()->activeSelf()); }
};

}  // namespace pf
