#pragma once
#include <vector>

#include "engine/engine.hpp"
#include "pieces/ice_bar_script.hpp"

namespace pf {

// The trigger area around a bomb: which balls are inside, packed from slot 0, and the last
// ice bar that entered.
class BombBalls : public Component {
 public:
  static constexpr int kDefaultSlots = 20;
  std::vector<Link<GameObject>> balls = std::vector<Link<GameObject>>(kDefaultSlots);
  int counter = 0;
  Link<IceBarScript> iceBar;  // not content: set by what enters

  void OnTriggerEnter2D(Collider2D* other) override;
  void OnTriggerExit2D(Collider2D* other) override;
};

}  // namespace pf
