#pragma once
// The reward lands: a few coins arc from the complete panel's coins line to the coin pill in the
// corner (where the top bar's pill stands), and the pill's count ticks up as each arrives, from
// the balance before the reward to the balance after. It runs inside the panel's own intervals
// (the content has the last coin land about 1.2 s after the panel shows, before its interstitial
// at 1.5 s) and changes no timing.
#include <string>
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class AudioSource;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui

class CoinFlight : public Component {
 public:
  std::vector<Link<ui::RectTransform>> coins;  // the flying coins, children of this full-panel rect
  Link<ui::RectTransform> from;                // the coins line's coin
  Link<ui::RectTransform> pill;                // the pill the coins fly to
  Link<ui::RectTransform> pillCoin;            // its coin icon, where they land
  Link<ui::Text> pillCount;                // the pill's count
  Link<ui::RectTransform> topBarPill;          // the top bar's pill: the pill takes its place
  Link<AudioSource> tick;                  // played as each coin lands
  float delay = 0.75f;                     // after the panel shows
  float interval = 0.08f;                  // between two coins leaving
  float flight = 0.32f;                    // each coin's time in the air
  float arc = 260;                         // how high the path bows, reference units

  void OnEnable() override;
  void Update() override;

  // Coins landed so far in this showing.
  int landed() const { return landed_; }

 private:
  void Show(long long value);
  float elapsed_ = 0;
  int landed_ = 0;
  long long before_ = 0, after_ = 0;
  bool flying_ = false;
  std::string written_;
  int gainedSeen_ = 0;
};

}  // namespace pf
