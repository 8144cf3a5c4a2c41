#pragma once

namespace pf {

class GameManager;

// The backdrop by the local hour: night from 13:00, day before. A view on the game manager,
// whose fields the content binds.
class DayNight {
 public:
  explicit DayNight(GameManager& gm) : gm_(gm) {}
  void ShowForLocalHour();

 private:
  GameManager& gm_;
};

}  // namespace pf
