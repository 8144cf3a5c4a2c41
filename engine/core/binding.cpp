/*
 * Loads, runs and writes operation calls bound in content. A binding that names a component type
 * has its operation checked at load; without one, the operation is looked up only when Invoke
 * runs, and a miss is logged there.
 */
#include "engine/core/binding.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace pf {

void Binding::Invoke() const {
  GameObject* o = target.get();
  if (!o) {
    Log::Error("binding '" + op + "': target is missing (" + (target.fieldName() ? target.fieldName() : "?") + ")");
    return;
  }
  for (auto& c : o->components()) {
    if (!component.empty() && c->typeName() != component) continue;
    if (const OpInfo* info = c->type().findOp(op)) {
      // Returning right after the call keeps the loop off a component list that the operation may
      // have changed.
      info->call(*c, arg);
      return;
    }
  }
  Log::Error("binding: '" + o->path() + "' has no operation '" + op + "'" +
             (component.empty() ? "" : " on " + component));
}

void FieldTraits<Binding>::load(const json& j, Binding& b, LoadContext& ctx) {
  if (!j.is_object() || !j.contains("target") || !j.contains("op") || !j["op"].is_string())
    ctx.fail("expected a binding {\"target\": path, \"op\": name[, \"component\": type][, \"arg\": n]}");
  std::string base = ctx.jsonPath;
  b.op = j["op"].get<std::string>();
  // Both keys are optional, so values left from an earlier load are cleared first.
  b.component.clear();
  b.arg = 0;
  if (j.contains("component")) {
    if (!j["component"].is_string()) ctx.fail("binding component must be a type name");
    b.component = j["component"].get<std::string>();
    const TypeInfo* t = Registry::Find(b.component);
    if (!t) ctx.fail("unknown component type '" + b.component + "'");
    if (!t->findOp(b.op)) ctx.fail(b.component + " has no operation '" + b.op + "'");
  }
  if (j.contains("arg")) {
    if (!j["arg"].is_number_integer()) ctx.fail("binding arg must be an integer");
    b.arg = j["arg"].get<int>();
  }
  // Faults in the link are reported under "/target"; the caller's path is put back afterwards.
  ctx.jsonPath = base + "/target";
  FieldTraits<Link<GameObject>>::load(j["target"], b.target, ctx);
  ctx.jsonPath = base;
}

json FieldTraits<Binding>::dump(const Binding& b) {
  return json{{"target", DumpLinkTarget(b.target.get())}, {"op", b.op}, {"arg", b.arg}};
}
void FieldTraits<Binding>::dumpTo(const Binding& b, json& out) { out = dump(b); }

}  // namespace pf
