#pragma once
#include <cstddef>
#include <string>

namespace pf {

// The desktop stand-in for the phone's short toast: messages queue up and each shows for
// kDuration seconds of real time at the lower middle of the window, over everything. Each
// message writes a "toast" trace record when it appears. Safe to call from any thread.
struct Toast {
  static constexpr float kDuration = 2.0f;

  static void Show(const std::string& text);
  // Advances the queue by real (unscaled) seconds; the UI system calls it every frame.
  static void Advance(float unscaledSeconds);
  // The message on screen now, or empty when none.
  static std::string Current();
  // Messages waiting behind the current one.
  static size_t Pending();
  static void Reset();
};

}  // namespace pf
