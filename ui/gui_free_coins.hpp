#pragma once
#include "engine/engine.hpp"

namespace pf {

// The menu's free-coins offer: asks for a rewarded video worth 500 coins.
class GUI_FreeCoins : public Component {
 public:
  void GetFreeCoins();
};

}  // namespace pf
