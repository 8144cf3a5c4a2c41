/*
 * Keeps one table of component types for the whole process and does the JSON work behind the field
 * traits. Registrations wait as callbacks until a look-up needs them; building one fills a
 * TypeInfo with its name, factories, fields and operations. The loaders turn JSON into values and
 * report bad content by throwing through the LoadContext, while the dumpers write values back out.
 * Object links are checked here, but their targets are assigned later, through the context's
 * deferral.
 */
#include "engine/core/registry.hpp"

#include <cmath>
#include <limits>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>

#include "engine/core/fork_safety.hpp"
#include "engine/core/scene.hpp"

namespace pf {

// Equal strings yield the same pointer. The text sits in a deque because push_back there leaves
// existing elements in place; a vector could move short strings and leave earlier pointers
// dangling.
const char* InternString(const std::string& s) {
  static std::mutex mu;
  static std::deque<std::string> pool;
  static std::map<std::string, const char*, std::less<>> index;
  // Order 1 places this lock inside the registry's 0: a type being built interns its field names
  // while the registry lock is held.
  static const bool guarded =
      (ForkSafety::Register(
           1, [] { mu.lock(); }, [] { mu.unlock(); }, [] { new (&mu) std::mutex; }),
       true);
  (void)guarded;
  std::lock_guard lock(mu);
  auto it = index.find(s);
  if (it != index.end()) return it->second;
  pool.push_back(s);
  const char* p = pool.back().c_str();
  index.emplace(s, p);
  return p;
}

// Searches in registration order, so the first of two operations with the same name is found.
const OpInfo* TypeInfo::findOp(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
// Only link fields, or vectors of them, have setName; for other fields it is null.
void TypeInfo::initLinks(Component& c) const {
  for (auto& f : fields)
    if (f.setName) f.setName(c, f.qualifiedName);
}
json FieldInfo::dump(const Component& c) const {
  json out;
  dumpTo(c, out);
  return out;
}
json TypeInfo::dumpFields(const Component& c) const {
  json out = json::object();
  for (auto& f : fields) out[f.name] = f.dump(c);
  return out;
}

// The mutex is recursive because the look-ups call Build with it held, and a build callback can
// re-enter Build for its base type. `byName` borrows from `built`, whose unique_ptrs keep each
// TypeInfo at a fixed address.
struct Registry::State {
  std::recursive_mutex mu;
  std::map<std::type_index, Pending> pending;
  std::map<std::type_index, std::unique_ptr<TypeInfo>> built;
  std::map<std::string, TypeInfo*, std::less<>> byName;
};

// A function-local static is constructed on first use, so registrations run by static initialisers
// in other source files find it ready.
Registry::State& Registry::state() {
  static State s;
  // Outermost: the registry interns names and makes tags while it holds its lock.
  static const bool guarded =
      (ForkSafety::Register(
           0, [] { s.mu.lock(); }, [] { s.mu.unlock(); }, [] { new (&s.mu) std::recursive_mutex; }),
       true);
  (void)guarded;
  return s;
}

void Registry::AddPending(Pending p) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  auto type = p.type;
  // emplace keeps an existing entry, so a second pending registration of the same type is dropped.
  s.pending.emplace(type, std::move(p));
}

TypeInfo* Registry::Build(std::type_index type) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  if (auto it = s.built.find(type); it != s.built.end()) return it->second.get();
  auto pit = s.pending.find(type);
  if (pit == s.pending.end()) return nullptr;
  // Taken out of the map before it runs, as the callback may build base types and so change
  // `pending` itself.
  Pending p = std::move(pit->second);
  s.pending.erase(pit);
  auto info = std::make_unique<TypeInfo>();
  info->name = p.name;
  info->type = type;
  TypeInfo* raw = info.get();
  // Stored before the callback fills it, so a nested request for this type gets this same entry.
  s.built.emplace(type, std::move(info));
  s.byName[raw->name] = raw;
  p.build(*raw);
  return raw;
}

// Makes an entry with no fields or operations. Of() releases the lock between its Find and this
// call, so another thread may have added the type meanwhile; that entry is then returned.
TypeInfo& Registry::AddBare(std::string name, std::type_index type,
                            std::function<std::shared_ptr<Component>()> create,
                            std::function<std::shared_ptr<Component>(const Component&)> clone) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  if (auto it = s.built.find(type); it != s.built.end()) return *it->second;
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->type = type;
  info->create = std::move(create);
  info->clone = std::move(clone);
  TypeInfo* raw = info.get();
  s.built.emplace(type, std::move(info));
  s.byName[raw->name] = raw;
  return *raw;
}

const TypeInfo* Registry::Find(std::type_index type) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  return Build(type);
}

// A pending type enters `byName` only when built, so a search by name builds the pending ones
// first, unlike the search by type.
const TypeInfo* Registry::Find(std::string_view name) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  while (!s.pending.empty()) Build(s.pending.begin()->first);
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : it->second;
}

// The result is in name order, since it walks `byName`.
std::vector<const TypeInfo*> Registry::All() {
  auto& s = state();
  std::lock_guard lock(s.mu);
  while (!s.pending.empty()) Build(s.pending.begin()->first);
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : s.byName) out.push_back(t);
  return out;
}

namespace detail {
// Scalars are quoted in the message, as in "expected a boolean, got number 3"; arrays and objects
// give only their type, which keeps it short.
[[noreturn]] void wrongType(LoadContext& ctx, const char* expected, const json& got) {
  ctx.fail(std::string("expected ") + expected + ", got " + got.type_name() +
           (got.is_primitive() ? " " + got.dump() : ""));
}

bool LoadBool(const json& j, LoadContext& ctx) {
  if (!j.is_boolean()) wrongType(ctx, "a boolean", j);
  return j.get<bool>();
}
// A number written as 3.0 is a floating-point value in JSON terms and is refused.
long long LoadInteger(const json& j, LoadContext& ctx) {
  if (!j.is_number_integer()) wrongType(ctx, "an integer", j);
  return j.get<long long>();
}
double LoadNumber(const json& j, LoadContext& ctx) {
  if (!j.is_number()) wrongType(ctx, "a number", j);
  double d = j.get<double>();
  if (!std::isfinite(d)) ctx.fail("number is not finite");
  return d;
}
float LoadFloat(const json& j, LoadContext& ctx) {
  double d = LoadNumber(j, ctx);
  // Checked as it will be used: a double beyond float range becomes an infinite float.
  if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    ctx.fail("number " + j.dump() + " is beyond float range");
  return static_cast<float>(d);
}
// A name's index is its value, so a names table must follow the enum's numbering from 0. Without
// names, count is 0 and every string fails.
int LoadEnum(const json& j, LoadContext& ctx, const char* const* names, int count) {
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_string()) {
    for (int i = 0; i < count; ++i)
      if (j.get<std::string>() == names[i]) return i;
    ctx.fail("unknown enumeration value " + j.dump());
  }
  wrongType(ctx, "an enumeration value", j);
}
void LoadString(const json& j, std::string& v, LoadContext& ctx) {
  if (!j.is_string()) wrongType(ctx, "a string", j);
  v = j.get<std::string>();
}
void DumpBool(bool v, json& out) { out = v; }
void DumpInteger(long long v, json& out) { out = v; }
void DumpUnsigned(unsigned long long v, json& out) { out = v; }
void DumpNumber(double v, json& out) { out = v; }
void DumpString(const std::string& v, json& out) { out = v; }

// Resizes once, before any element loads: a link element's deferred assignment keeps its address,
// so the storage must not move afterwards. For base "/a", the elements report "/a/0", "/a/1" and
// so on, and the base path is restored at the end.
void LoadArray(const json& j, LoadContext& ctx, const std::function<void(size_t)>& resize,
               const std::function<void(size_t, const json&)>& each) {
  if (!j.is_array()) wrongType(ctx, "an array", j);
  std::string base = ctx.jsonPath;
  resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    ctx.jsonPath = base + "/" + std::to_string(i);
    each(i, j[i]);
  }
  ctx.jsonPath = base;
}
void DumpArray(json& out, size_t n, const std::function<void(size_t, json&)>& each) {
  // Set first so that an empty sequence is written as [] rather than null.
  out = json::array();
  for (size_t i = 0; i < n; ++i) {
    json e;
    each(i, e);
    out.push_back(std::move(e));
  }
}

void DeferLink(const json& j, LoadContext& ctx,
               std::function<void(const std::shared_ptr<GameObject>&)> assign) {
  if (j.is_null()) return;
  if (!j.is_string() && !(j.is_object() && j.contains("template")))
    wrongType(ctx, "an object path or {\"template\": path}", j);
  ctx.deferObject(j, ctx.jsonPath, std::move(assign));
}
void DumpLinkTarget(const GameObject* target, json& out) { out = pf::DumpLinkTarget(target); }
}  // namespace detail

namespace {
float number(const json& j, LoadContext& ctx) { return detail::LoadFloat(j, ctx); }
}  // namespace

// An error in one coordinate carries the path of the whole vector, as jsonPath is not extended
// here.
void FieldTraits<Vec2>::load(const json& j, Vec2& v, LoadContext& ctx) {
  if (j.is_array() && j.size() == 2) {
    v = {number(j[0], ctx), number(j[1], ctx)};
    return;
  }
  if (j.is_object() && j.contains("x") && j.contains("y")) {
    v = {number(j["x"], ctx), number(j["y"], ctx)};
    return;
  }
  detail::wrongType(ctx, "[x, y]", j);
}

void FieldTraits<Vec3>::load(const json& j, Vec3& v, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
    // Two elements leave z at 0.
    v = {number(j[0], ctx), number(j[1], ctx), j.size() == 3 ? number(j[2], ctx) : 0.0f};
    return;
  }
  detail::wrongType(ctx, "[x, y] or [x, y, z]", j);
}

void FieldTraits<Color>::load(const json& j, Color& v, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Reads the two digits at i and i + 1; the length checks below come before each use. In
    // "#ff8000", hex(3) reads "80", which is 128 / 255, about 0.502.
    auto hex = [&](size_t i) -> float {
      auto d = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        ctx.fail("bad colour " + s);
      };
      return static_cast<float>(d(s[i]) * 16 + d(s[i + 1])) / 255.0f;
    };
    if (s.size() == 7 && s[0] == '#') {
      v = {hex(1), hex(3), hex(5), 1};
      return;
    }
    if (s.size() == 9 && s[0] == '#') {
      v = {hex(1), hex(3), hex(5), hex(7)};
      return;
    }
    ctx.fail("bad colour " + s + " (use #rrggbb or #rrggbbaa)");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Three elements give an opaque colour, as the six-digit string does.
    v = {number(j[0], ctx), number(j[1], ctx), number(j[2], ctx), j.size() == 4 ? number(j[3], ctx) : 1.0f};
    return;
  }
  detail::wrongType(ctx, "a colour [r, g, b, a] or \"#rrggbb\"", j);
}

void FieldTraits<Vec2>::dumpTo(Vec2 v, json& out) { out = json::array({v.x, v.y}); }
void FieldTraits<Vec3>::dumpTo(Vec3 v, json& out) { out = json::array({v.x, v.y, v.z}); }
void FieldTraits<Color>::dumpTo(Color v, json& out) { out = json::array({v.r, v.g, v.b, v.a}); }

// This shape is for state records: content loading takes a path string or a "template" object for
// a link instead.
json DumpLinkTarget(const GameObject* target) {
  if (!target) return nullptr;
  return json{{"path", target->path()}, {"active", target->activeInHierarchy()}};
}

}  // namespace pf
