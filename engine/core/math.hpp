/*
 * Small float value types for points and colours, with the angle factors and clamping that go with
 * them. Equality is exact per component, with no tolerance.
 */
#pragma once
#include <cmath>

namespace pf {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vec3&) const = default;
  Vec2 xy() const { return {x, y}; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Moves `current` towards `target` by at most `maxStep`, landing exactly on it.
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxStep) {
  Vec2 d = target - current;
  float dist = d.length();
  // The zero test keeps a negative maxStep from dividing by zero. From (0,0) to (3,4) with maxStep
  // 2, dist is 5 and the result (1.2, 1.6).
  if (dist <= maxStep || dist == 0.0f) return target;
  return current + d * (maxStep / dist);
}

// NaN fails both tests and comes back as NaN.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace pf
