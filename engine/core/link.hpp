#pragma once
#include <memory>

#include "engine/core/errors.hpp"

namespace pf {

// A weak reference to a scene object or component set by content. `if (link)` tests that it
// is set and alive; `->` on an empty or destroyed link throws MissingLinkError naming the field.
template <class T>
class Link {
 public:
  Link() = default;
  Link(std::nullptr_t) {}
  Link(const std::shared_ptr<T>& p) : ptr_(p), raw_(p.get()) {}
  Link(T* p) { set(p); }

  explicit operator bool() const { return !ptr_.expired(); }
  // A test of the count rather than a lock: scripts and watches read links every frame, and
  // an object is only ever destroyed by its own game's thread.
  T* get() const { return ptr_.expired() ? nullptr : raw_; }
  std::shared_ptr<T> lock() const { return ptr_.lock(); }
  T* operator->() const { return require(); }
  T& operator*() const { return *require(); }
  T* require() const {
    T* p = get();
    if (!p) throw MissingLinkError(field_ ? field_ : "link");
    return p;
  }

  void set(T* p) {
    if (!p) reset();
    else set(std::static_pointer_cast<T>(p->sharedSelf()));
  }
  void set(const std::shared_ptr<T>& p) {
    ptr_ = p;
    raw_ = p.get();
  }
  void reset() {
    ptr_.reset();
    raw_ = nullptr;
  }
  Link& operator=(T* p) { set(p); return *this; }

  // The field name reported by MissingLinkError, e.g. "LevelManager.ballsBlocker".
  void setFieldName(const char* name) { field_ = name; }
  const char* fieldName() const { return field_; }

  bool operator==(const Link& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  std::weak_ptr<T> ptr_;
  T* raw_ = nullptr;  // what ptr_ points at while it lives
  const char* field_ = nullptr;
};

}  // namespace pf
