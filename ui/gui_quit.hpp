#pragma once
#include "engine/engine.hpp"

namespace pf {

// The quit panel's confirming button; the refusal only closes the panel (a content binding).
class GUI_Quit : public Component {
 public:
  void Yes();
};

}  // namespace pf
