#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace pf {

// Work posted from other threads, run on the main thread at the start of the next frame.
class MainThreadQueue {
 public:
  void Post(std::function<void()> fn) {
    std::lock_guard lock(mu_);
    pending_.push_back(std::move(fn));
  }
  // Runs everything posted so far; what the work posts runs at the next drain.
  template <class OnError>
  void Drain(OnError&& onError) {
    std::vector<std::function<void()>> work;
    {
      std::lock_guard lock(mu_);
      work.swap(pending_);
    }
    for (auto& fn : work) {
      try {
        fn();
      } catch (const std::exception& e) {
        onError(e);
      }
    }
  }
  bool empty() const {
    std::lock_guard lock(mu_);
    return pending_.empty();
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace pf
