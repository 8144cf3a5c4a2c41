#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace pf {

// A timed sequence: a coroutine that waits in game time. Started on a component with
// StartCoroutine, which runs its first step at once; owned and ended by that component.
class Sequence {
 public:
  struct promise_type {
    double wakeAt = 0;      // game time (or real time when `unscaled`) to resume at
    int64_t minFrame = 0;   // never resumes in the frame it suspended in
    bool unscaled = false;
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

// co_await Wait(s): resume once `s` seconds of scaled game time have passed (never in the
// same frame). At time scale 0 it stands still.
struct Wait {
  float seconds = 0;
  explicit Wait(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await WaitUnscaled(s): the same in real time, unaffected by the time scale.
struct WaitUnscaled {
  float seconds = 0;
  explicit WaitUnscaled(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace pf
