#include "pieces/bomb_fuse.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "pieces/bomb_script.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BombFuse, [](auto& t) {
  t.field("explosion", &BombFuse::explosion);
  t.field("bombSprite", &BombFuse::bombSprite);
  t.field("cord", &BombFuse::cord);
  t.field("spark", &BombFuse::spark);
  t.field("ring", &BombFuse::ring);
  t.field("ringTrack", &BombFuse::ringTrack);
  t.field("shock", &BombFuse::shock);
  t.field("shockSeconds", &BombFuse::shockSeconds);
  t.field("cordStart", &BombFuse::cordStart);
  t.field("cordBend", &BombFuse::cordBend);
  t.field("cordEnd", &BombFuse::cordEnd);
  t.field("ringRadius", &BombFuse::ringRadius);
  t.field("popSeconds", &BombFuse::popSeconds);
});

namespace {
constexpr float kPi = 3.14159265f;
Vec2 Bezier(Vec2 a, Vec2 b, Vec2 c, float t) {
  float u = 1 - t;
  return a * (u * u) + b * (2 * u * t) + c * (t * t);
}
SpriteRenderer* PictureOf(GameObject* o) { return o ? o->GetComponent<SpriteRenderer>() : nullptr; }
}  // namespace

void BombFuse::Awake() {
  if (explosion) explosionScale_ = explosion->transform.localScale;
  // The point counts are set once here; burning only moves the points.
  if (cord && cord->points.size() < 2) cord->points.resize(2);
  if (ring && ring->points.size() < 2) ring->points.resize(2);
  Shape(1);
  if (spark) spark->SetActive(false);
  if (ring) ring->setEnabled(false);
  if (ringTrack) ringTrack->setEnabled(false);
  if (shock) {
    if (auto* shape = shock->GetComponent<ShapeRenderer>()) {
      shockFill_ = shape->color;
      shockEdge_ = shape->outlineColor;
    }
    shock->SetActive(false);
  }
}

void BombFuse::Shock(float since) {
  if (!shock) return;
  float k = std::clamp(since / std::max(shockSeconds, 0.01f), 0.0f, 1.0f);
  if (k >= 1) {
    if (shock->activeSelf()) shock->SetActive(false);
    return;
  }
  if (!shock->activeSelf()) shock->SetActive(true);
  // Fast out, slowing as it reaches the edge of the blast area; fading as it goes.
  float s = 0.25f + 0.8f * (1 - (1 - k) * (1 - k));
  shock->transform.localScale = {s, s, 1};
  if (auto* shape = shock->GetComponent<ShapeRenderer>()) {
    float fade = 1 - k * k;
    shape->color = {shockFill_.r, shockFill_.g, shockFill_.b, shockFill_.a * fade};
    shape->outlineColor = {shockEdge_.r, shockEdge_.g, shockEdge_.b, shockEdge_.a * fade};
  }
}

void BombFuse::Shape(float left) {
  left_ = left;
  if (cord) {
    auto& p = cord->points;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
      p[i] = Bezier(cordStart, cordBend, cordEnd, left * static_cast<float>(i) / static_cast<float>(n - 1));
  }
  if (ring) {
    // Clockwise from the top, as a clock's hand runs; what is left of the circle.
    auto& p = ring->points;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
      float a = kPi / 2 - 2 * kPi * left * static_cast<float>(i) / static_cast<float>(n - 1);
      p[i] = {std::cos(a) * ringRadius, std::sin(a) * ringRadius};
    }
  }
}

void BombFuse::Update() {
  if (!explosion || !bombSprite) return;
  const float now = Time::time;
  if (litAt_ < 0) {
    if (!explosion->activeSelf()) return;
    litAt_ = now;
    if (spark) spark->SetActive(true);
    if (ring) ring->setEnabled(true);
    if (ringTrack) ringTrack->setEnabled(true);
  }
  SpriteRenderer* blast = PictureOf(explosion.get());
  if (!bombSprite->activeSelf()) {
    // Blown: the fuse is gone and the explosion pops out and fades.
    if (blownAt_ < 0) {
      blownAt_ = now;
      Shape(0);
      if (cord) cord->setEnabled(false);
      if (spark) spark->SetActive(false);
      if (ring) ring->setEnabled(false);
      if (ringTrack) ringTrack->setEnabled(false);
    }
    if (blast) {
      float k = std::clamp((now - blownAt_) / std::max(popSeconds, 0.01f), 0.0f, 1.0f);
      blast->setEnabled(k < 1);
      float grow = 0.45f + 0.9f * std::sqrt(k);
      explosion->transform.localScale = {explosionScale_.x * grow, explosionScale_.y * grow, explosionScale_.z};
      explosion->transform.setRotation(0);
      blast->color.a = 1 - k * k;
    }
    Shock(now - blownAt_);
    return;
  }
  // Burning: the explosion picture waits for the blast.
  if (blast) blast->setEnabled(false);
  const float burnt = (now - litAt_) / BombScript::kFuseSeconds;
  Shape(std::clamp(1 - burnt, 0.0f, 1.0f));
  if (burnt > 1.1f) {
    // Burnt out with no blast (a pause cancelled it): a dud, nothing more to show.
    if (spark) spark->SetActive(false);
    if (ring) ring->setEnabled(false);
    if (ringTrack) ringTrack->setEnabled(false);
    return;
  }

  if (spark) {
    // The tip flickers and spins.
    Vec2 tip = Bezier(cordStart, cordBend, cordEnd, left_);
    float flicker = 0.75f + 0.25f * std::sin(now * 53.0f) + 0.15f * std::sin(now * 31.0f + 1.3f);
    Vec3& lp = spark->transform.localPosition;
    lp = {tip.x, tip.y, lp.z};
    spark->transform.localScale = {flicker, flicker, 1};
    spark->transform.localRotation = now * 400.0f;
  }
  // The ring stays upright while the bomb rolls, and turns from yellow to red.
  const Color calm{1.0f, 0.84f, 0.25f, 0.95f}, urgent{1.0f, 0.22f, 0.15f, 1.0f};
  const float u = 1 - left_;
  if (ring) {
    ring->transform().setRotation(0);
    ring->color = {calm.r + (urgent.r - calm.r) * u, calm.g + (urgent.g - calm.g) * u,
                   calm.b + (urgent.b - calm.b) * u, 1};
  }
  if (ringTrack) ringTrack->transform().setRotation(0);
  // The bomb flashes red, faster as the blast nears.
  if (SpriteRenderer* body = PictureOf(bombSprite.get())) {
    float phase = 2 * kPi * (2.0f * burnt + 3.0f * burnt * burnt);
    float flash = u * 0.6f * (0.5f + 0.5f * std::sin(phase));
    body->color = {1, 1 - flash, 1 - flash, body->color.a};
  }
}

}  // namespace pf
