#pragma once
#include <stdexcept>
#include <string>

namespace pf {

// A single instance that must exist: a clear error (logged by the caller's boundary) instead
// of a null dereference when the scene lacks it.
template <class T>
T& RequireInstance(T* instance, const char* typeName) {
  if (!instance) throw std::runtime_error(std::string(typeName) + ".Instance is not set");
  return *instance;
}

}  // namespace pf
