#pragma once
#include <cstddef>

namespace pf {

// Limits of content, far above what the shipped content uses (docs/content.md): past them a
// file is a content error with its file and path, never a crash or a hang. Each is checked
// before the work it bounds.
inline constexpr size_t kMaxContentNesting = 64;  // arrays and objects inside each other in a file
inline constexpr size_t kMaxTemplateChain = 32;   // templates using templates, nested
inline constexpr size_t kMaxShapePoints = 512;    // points of one wall, tube, collider or drawn path
inline constexpr size_t kMaxSoundParts = 8192;    // parts of one sound (music is notes)
inline constexpr size_t kMaxSpriteLayers = 1024;  // layers of one sprite
inline constexpr int kMaxGameBalls = 200;         // balls of one board
inline constexpr int kMaxLiquidParticles = 1000;  // particles of one liquid spawner
// Physical values of a body or collider (mass, density, drag, gravity scale, spin in degrees
// per second) and of its starting speed per axis: Box2D's float products stay finite.
inline constexpr float kMaxBodyValue = 1e6f;
inline constexpr float kMaxBodySpeed = 1e4f;

}  // namespace pf
