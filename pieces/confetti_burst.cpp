/*
 * Throws the object's children upwards as confetti and moves them itself frame by frame. OnEnable
 * restarts the burst, drawing each piece's motion from a seeded sequence and putting it back at
 * the origin; Update then carries the pieces along and fades them until the time is up. Entry i of
 * pieces_ belongs to child i.
 */
#include "pieces/confetti_burst.hpp"

#include <cmath>

#include "engine/render/sprite_renderer.hpp"

namespace pf {

PF_REGISTER_COMPONENT(ConfettiBurst, [](auto& t) {
  t.field("speed", &ConfettiBurst::speed);
  t.field("spread", &ConfettiBurst::spread);
  t.field("gravity", &ConfettiBurst::gravity);
  t.field("drag", &ConfettiBurst::drag);
  t.field("seconds", &ConfettiBurst::seconds);
  t.field("secondWave", &ConfettiBurst::secondWave);
  t.field("seed", &ConfettiBurst::seed);
});

namespace {
// A small fixed sequence: the burst looks the same every time and in every run.
float Unit(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  // The top 24 bits over 2^24 give a value from 0 up to, but not including, 1.
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}
}  // namespace

void ConfettiBurst::OnEnable() {
  elapsed_ = 0;
  auto& kids = gameObject()->children();
  pieces_.assign(kids.size(), {});
  uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (size_t i = 0; i < kids.size(); ++i) {
    // A draw of 0.75 with a spread of 38 leans 19 degrees to the right of straight up. The order
    // of the draws matters: moving one changes the look of the burst.
    float a = (Unit(state) * 2 - 1) * spread * kDegToRad;
    float v = speed * (0.35f + 0.65f * Unit(state));
    pieces_[i].velocity = {std::sin(a) * v, std::cos(a) * v};
    pieces_[i].spin = (Unit(state) * 2 - 1) * 720;
    // Large enough to read as a celebration at phone size, not as specks.
    pieces_[i].scale = 1.2f + 1.0f * Unit(state);
    // Pieces 2, 5, 8 and so on form the second wave, and start with alpha 0 until their delay is
    // over.
    pieces_[i].delay = i % 3 == 2 ? secondWave : 0.0f;
    GameObject& k = *kids[i];
    k.transform.localPosition = {0, 0, k.transform.localPosition.z};
    k.transform.localScale = {pieces_[i].scale, pieces_[i].scale, 1};
    k.transform.localRotation = Unit(state) * 360;
    if (auto* sr = k.GetComponent<SpriteRenderer>()) sr->color.a = pieces_[i].delay > 0 ? 0 : 1;
  }
}

void ConfettiBurst::Update() {
  float dt = Time::deltaTime;
  // The test comes before the time is added, so the last step runs past the end and writes alpha
  // 0.
  if (dt <= 0 || elapsed_ > seconds) return;
  elapsed_ += dt;
  auto& kids = gameObject()->children();
  // Exponential decay makes the drag independent of frame rate: two half steps keep the same share
  // as one whole step.
  float keep = std::exp(-drag * dt);
  float fadeFrom = seconds * 0.6f;
  // With 2.4 s the fade starts at 1.44 s and is half done at 1.92 s.
  float alpha = elapsed_ < fadeFrom ? 1 : std::max(0.0f, 1 - (elapsed_ - fadeFrom) / (seconds - fadeFrom));
  for (size_t i = 0; i < kids.size() && i < pieces_.size(); ++i) {
    Piece& p = pieces_[i];
    if (elapsed_ < p.delay) continue;  // still waiting in the cup, unseen
    p.velocity = {p.velocity.x * keep, (p.velocity.y - gravity * dt) * keep};
    GameObject& k = *kids[i];
    Vec3& lp = k.transform.localPosition;
    lp = {lp.x + p.velocity.x * dt, lp.y + p.velocity.y * dt, lp.z};
    k.transform.Rotate(p.spin * dt);
    // A piece tumbling edge-on looks thinner: its width follows the turn.
    float turn = std::fabs(std::cos(elapsed_ * (3 + static_cast<float>(i % 5)) + static_cast<float>(i)));
    k.transform.localScale = {p.scale * (0.25f + 0.75f * turn), p.scale, 1};
    if (auto* sr = k.GetComponent<SpriteRenderer>()) sr->color.a = alpha;
  }
}

}  // namespace pf
