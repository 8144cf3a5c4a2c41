#pragma once
#include <string>

#include "engine/core/registry.hpp"

namespace pf {

// A call bound in content: a target object, optionally the component type, an operation and
// its integer argument. Buttons and tween completions run these.
// JSON: {"target": "Path/To/Object", "component": "GameManager", "op": "NextLevelButton", "arg": 3}
struct Binding {
  Link<GameObject> target;
  std::string component;  // empty: the first component that has the operation
  std::string op;
  int arg = 0;
  // Runs the operation; an unknown operation or a missing target is logged, errors inside
  // the operation propagate to the caller's boundary.
  void Invoke() const;
};

template <>
struct FieldTraits<Binding> {
  static void load(const json& j, Binding& b, LoadContext& ctx);
  static json dump(const Binding& b);
  static void dumpTo(const Binding& b, json& out);
  static void remap(Binding& b, const RemapContext& r) { FieldTraits<Link<GameObject>>::remap(b.target, r); }
  static void name(Binding& b, const char* n) { b.target.setFieldName(n); }
};

}  // namespace pf
