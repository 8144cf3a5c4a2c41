/*
 * Flies a coin reward into a balance pill while the number on it counts up. OnEnable works out the
 * balance before and after the gain and decides whether anything flies; Update then moves the
 * coins each frame, and starts another flight if the game manager's gain changes once the first is
 * over. Show writes the number for both. The stored balance is only read here, so cutting the
 * animation short loses no coins.
 */
#include "ui/coin_flight.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"

namespace pf {

PF_REGISTER_COMPONENT(CoinFlight, [](auto& t) {
  t.field("coins", &CoinFlight::coins);
  t.field("from", &CoinFlight::from);
  t.field("pill", &CoinFlight::pill);
  t.field("pillCoin", &CoinFlight::pillCoin);
  t.field("pillCount", &CoinFlight::pillCount);
  t.field("topBarPill", &CoinFlight::topBarPill);
  t.field("tick", &CoinFlight::tick);
  t.field("delay", &CoinFlight::delay);
  t.field("interval", &CoinFlight::interval);
  t.field("flight", &CoinFlight::flight);
  t.field("arc", &CoinFlight::arc);
});

void CoinFlight::OnEnable() {
  elapsed_ = 0;
  landed_ = 0;
  // The pill stands where the top bar's does (wherever the layout puts it).
  if (pill && topBarPill) {
    pill->anchorMin = topBarPill->anchorMin;
    pill->anchorMax = topBarPill->anchorMax;
    pill->pivot = topBarPill->pivot;
    pill->anchoredPosition = topBarPill->anchoredPosition;
    pill->sizeDelta = topBarPill->sizeDelta;
  }
  // The completion is stored before the panel shows: the balance already holds the reward.
  after_ = PlayerPrefs::GetInt(keys::Coins);
  gainedSeen_ = GameManager::Instance ? GameManager::Instance->levelCoinsGained : 0;
  long long gained = std::max(0, gainedSeen_);
  // With 1200 stored and 200 gained the count starts at 1000; a gain larger than the balance
  // starts it at 0.
  before_ = std::max(0LL, after_ - gained);
  flying_ = !coins.empty() && after_ > before_;
  for (auto& c : coins)
    if (c) c->gameObject()->SetActive(false);
  Show(flying_ ? before_ : after_);
}

void CoinFlight::Show(long long value) {
  if (!pillCount) return;
  written_ = std::to_string(value);
  pillCount->text = written_;
}

void CoinFlight::Update() {
  if (!flying_) {
    // A reward grown later (the video's x4) flies in too, at once.
    if (GameManager::Instance && GameManager::Instance->levelCoinsGained != gainedSeen_) {
      gainedSeen_ = GameManager::Instance->levelCoinsGained;
      // Starts from the balance already shown, so only the extra coins are counted up.
      before_ = after_;
      after_ = PlayerPrefs::GetInt(keys::Coins);
      flying_ = !coins.empty() && after_ > before_;
      // Skips all but the last 0.05 s of the opening delay.
      elapsed_ = delay - 0.05f;
      landed_ = 0;
      Show(flying_ ? before_ : after_);
    }
    return;
  }
  elapsed_ += Time::deltaTime;
  auto* self = GetComponent<ui::RectTransform>();
  ui::Rect local;
  ui::Affine toScreen, toLocal;
  // If a position cannot be worked out, the final balance is shown at once.
  if (!self || !from || !pillCoin || !self->Resolve(local, toScreen) || !toScreen.Invert(toLocal)) {
    flying_ = false;
    Show(after_);
    return;
  }
  auto at = [&](const ui::RectTransform& r) {
    ui::Rect s = r.screenRect();
    return toLocal(s.center()) - local.center();
  };
  const Vec2 a = at(*from), b = at(*pillCoin);
  // Middle control point of a quadratic curve, raised by arc and shifted left.
  const Vec2 bend = (a + b) * 0.5f + Vec2{-arc * 0.35f, arc};
  const int n = static_cast<int>(coins.size());
  int arrived = 0;
  for (int i = 0; i < n; ++i) {
    if (!coins[static_cast<size_t>(i)]) continue;
    ui::RectTransform& c = *coins[static_cast<size_t>(i)];
    // Coin i leaves interval * i after the first. At 0 or below it still waits; at 1 or above it
    // has landed.
    float t = (elapsed_ - delay - interval * static_cast<float>(i)) / std::max(flight, 1e-3f);
    bool inAir = t > 0 && t < 1;
    if (t >= 1) ++arrived;
    if (c.gameObject()->activeSelf() != inAir) c.gameObject()->SetActive(inAir);
    if (!inAir) continue;
    // Eased along a bowed path, shrinking a little as it reaches the pill.
    float e = t * t * (3 - 2 * t), u = 1 - e;
    c.anchoredPosition = a * (u * u) + bend * (2 * u * e) + b * (e * e);
    float s = 1.0f - 0.3f * e;
    c.transform().localScale = {s, s, 1};
  }
  if (arrived != landed_) {
    landed_ = arrived;
    if (tick) tick->Play();
    // The pill pulses as a coin lands.
    if (pill) pill->transform().localScale = {1.12f, 1.12f, 1};
    // Multiplies before dividing to keep the integer steps even: 200 gained with 3 of 8 coins
    // landed adds 75.
    long long shown = before_ + (after_ - before_) * landed_ / std::max(n, 1);
    Show(shown);
  } else if (pill) {
    Vec3& s = pill->transform().localScale;
    float k = std::max(1.0f, s.x - 1.2f * Time::deltaTime);
    s = {k, k, 1};
  }
  if (landed_ >= n) {
    flying_ = false;
    Show(after_);
    if (pill) pill->transform().localScale = {1, 1, 1};
  }
}

}  // namespace pf
