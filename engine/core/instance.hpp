#pragma once
#include <stdexcept>
#include <string>

#include "engine/core/context.hpp"

namespace pf {

// A single instance that must exist: a clear error (logged by the caller's boundary) instead
// of a null dereference when the scene lacks it.
template <class T>
T& RequireInstance(T* instance, const char* typeName) {
  if (!instance) throw std::runtime_error(std::string(typeName) + ".Instance is not set");
  return *instance;
}
template <class T>
T& RequireInstance(const InstanceSlot<T>& slot, const char* typeName) {
  return RequireInstance(slot.get(), typeName);
}

}  // namespace pf

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"

namespace pf {

// The long-lived single-instance rule, run at creation: the first one becomes the instance
// and survives scene loads; a later duplicate destroys its own object. True for the keeper.
template <class T>
bool ClaimSingleInstance(const InstanceSlot<T>& instance, T* self) {
  if (instance && instance.get() != self) {
    self->scene()->Destroy(self->gameObject());
    return false;
  }
  instance = self;
  self->gameObject()->surviveSceneLoad = true;
  return true;
}

}  // namespace pf
