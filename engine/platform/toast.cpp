/*
 * Keeps a queue of messages per EngineContext, whose front is the one on screen. Show appends and
 * Advance removes the front once its time is up; whichever brings a message to the front also
 * records it. A mutex guards the queue and the timer.
 */
#include "engine/platform/toast.hpp"

#include <deque>
#include <mutex>

#include "engine/core/context.hpp"
#include "engine/platform/trace.hpp"

namespace pf {

namespace {
struct State {
  std::mutex mu;
  std::deque<std::string> queue;  // front: on screen
  double shownFor = 0;
};
State& state() { return EngineContext::Current().shared<State>(); }
}  // namespace

void Toast::Show(const std::string& text) {
  auto& s = state();
  bool appears;
  {
    std::lock_guard lock(s.mu);
    s.queue.push_back(text);
    appears = s.queue.size() == 1;
    if (appears) s.shownFor = 0;
  }
  // Recorded after the lock is released, so a sink that calls back into Toast does not deadlock.
  if (appears) Trace::Record("toast", {{"text", text}});
}

void Toast::Advance(float dt) {
  auto& s = state();
  std::string next;
  {
    std::lock_guard lock(s.mu);
    if (s.queue.empty() || dt <= 0) return;
    s.shownFor += dt;
    // A long frame never skips a message: each one gets its own turn on screen.
    if (s.shownFor + 1e-9 < kDuration) return;
    s.queue.pop_front();
    // Time left over is dropped: a 5 second frame removes one message and the next starts at 0.
    s.shownFor = 0;
    if (s.queue.empty()) return;
    next = s.queue.front();
  }
  Trace::Record("toast", {{"text", next}});
}

std::string Toast::Current() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  return s.queue.empty() ? std::string() : s.queue.front();
}

size_t Toast::Pending() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  return s.queue.empty() ? 0 : s.queue.size() - 1;
}

void Toast::Reset() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  s.queue.clear();
  s.shownFor = 0;
}

}  // namespace pf
