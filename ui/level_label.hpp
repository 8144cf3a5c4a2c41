#pragma once
// The top bar's "LEVEL n": which board this is.
#include <string>

#include "engine/engine.hpp"

namespace pf {

class LevelLabel : public Component {
 public:
  std::string prefix = "LEVEL ";
  void Update() override;

 private:
  int shown_ = -1;
};

}  // namespace pf
