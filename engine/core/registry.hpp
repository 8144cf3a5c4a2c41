#pragma once
#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/errors.hpp"
#include "engine/core/object.hpp"

namespace pf {

// Only declared here: a component's source compiles without the JSON library unless it
// reads JSON itself. The field traits below hand every JSON access to registry.cpp.
using json = nlohmann::json;

// What a field loader needs from the content loader: the file, the JSON path, and deferred
// resolution of object references once every object of the file exists.
struct LoadContext {
  virtual ~LoadContext() = default;
  virtual const std::string& file() const = 0;
  // `ref` is a scene path string or {"template": "content/path.json"}; `assign` runs after the
  // whole file is loaded with the object found (or throws ContentError itself).
  virtual void deferObject(const json& ref, std::string jsonPath,
                           std::function<void(const std::shared_ptr<GameObject>&)> assign) = 0;
  std::string jsonPath;  // of the value being loaded
  [[noreturn]] void fail(const std::string& message) const {
    throw ContentError(file(), jsonPath, message);
  }
};

// Old-to-new object and component map of one instantiation.
struct RemapContext {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};

// How a field type is read from content, written to a state record and re-pointed on copy.
// Specialise for new field types; `remap` and `name` are optional.
template <class V, class = void>
struct FieldTraits;

template <class V>
concept HasRemap = requires(V& v, const RemapContext& r) { FieldTraits<V>::remap(v, r); };
template <class V>
concept HasName = requires(V& v, const char* n) { FieldTraits<V>::name(v, n); };

namespace detail {
// A trait writes a value either through dumpTo(v, out), which keeps JSON out of the caller,
// or by returning it from dump(v), which needs the whole library where it is used.
template <class V>
void DumpValue(const V& v, json& out) {
  if constexpr (requires { FieldTraits<V>::dumpTo(v, out); }) FieldTraits<V>::dumpTo(v, out);
  else out = FieldTraits<V>::dump(v);
}
}  // namespace detail

struct FieldInfo {
  std::string name;
  const char* qualifiedName = "";  // "Type.field", interned for links' error messages
  std::function<void(Component&, const json&, LoadContext&)> load;
  std::function<void(const Component&, json&)> dumpTo;
  std::function<void(Component&, const RemapContext&)> remap;     // null when nothing to re-point
  std::function<void(Component&, const char*)> setName;           // null when not a link
  json dump(const Component& c) const;
};

// A string that lives as long as the program.
const char* InternString(const std::string& s);

struct OpInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Component&, int)> call;
};

// Per-frame hooks a type overrides; the scene runs a hook only over the components whose
// type has it, rather than calling an empty one on every live component each frame.
enum HookBits : unsigned { kHookUpdate = 1, kHookLateUpdate = 2, kHookGUI = 4, kHookFixedUpdate = 8, kHookAll = 15 };

// The hooks of T that are not Component's own empty ones. A hook it cannot see (private, or
// overloaded) counts as overridden.
template <class T>
constexpr unsigned HookMask() {
  unsigned m = 0;
  if constexpr (requires { &T::Update; }) {
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  } else {
    m |= kHookUpdate;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  } else {
    m |= kHookLateUpdate;
  }
  if constexpr (requires { &T::OnGUI; }) {
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) m |= kHookGUI;
  } else {
    m |= kHookGUI;
  }
  if constexpr (requires { &T::FixedUpdate; }) {
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  } else {
    m |= kHookFixedUpdate;
  }
  return m;
}

struct TypeInfo {
  std::string name;
  std::type_index type{typeid(void)};
  unsigned hooks = kHookAll;  // HookBits
  std::function<std::shared_ptr<Component>()> create;
  std::function<std::shared_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Checks loaded values (shapes, ranges) and throws ContentError through ctx.fail; run by
  // the content loader after the component's fields are read.
  std::function<void(const Component&, LoadContext&)> validate;

  const OpInfo* findOp(std::string_view n) const;
  const FieldInfo* findField(std::string_view n) const;
  // Sets the field names that links report, after creation or cloning.
  void initLinks(Component& c) const;
  json dumpFields(const Component& c) const;
};

class Registry {
 public:
  template <class T>
  class Builder;

  // Registers T under `name`; `describe` lists fields and operations. Run lazily on first use,
  // so that registrations in different files may name each other's types as bases.
  template <class T, class F>
  static bool Add(std::string name, F describe);

  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  template <class T>
  static const TypeInfo& Of();  // registers T bare when it was not registered
  static std::vector<const TypeInfo*> All();

 private:
  struct Pending {
    std::string name;
    std::type_index type;
    std::function<void(TypeInfo&)> build;
  };
  struct State;
  static State& state();
  static void AddPending(Pending p);
  static TypeInfo* Build(std::type_index type);
  static TypeInfo& AddBare(std::string name, std::type_index type,
                           std::function<std::shared_ptr<Component>()> create,
                           std::function<std::shared_ptr<Component>(const Component&)> clone);
};

template <class T>
class Registry::Builder {
 public:
  explicit Builder(TypeInfo& info) : info_(info) {}

  template <class V>
  Builder& field(const char* name, V T::*member) {
    FieldInfo f;
    f.name = name;
    f.qualifiedName = InternString(info_.name + "." + name);
    f.load = [member](Component& c, const json& j, LoadContext& ctx) {
      FieldTraits<V>::load(j, static_cast<T&>(c).*member, ctx);
    };
    f.dumpTo = [member](const Component& c, json& out) {
      detail::DumpValue(static_cast<const T&>(c).*member, out);
    };
    if constexpr (HasRemap<V>)
      f.remap = [member](Component& c, const RemapContext& r) {
        FieldTraits<V>::remap(static_cast<T&>(c).*member, r);
      };
    if constexpr (HasName<V>)
      f.setName = [member](Component& c, const char* n) {
        FieldTraits<V>::name(static_cast<T&>(c).*member, n);
      };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  Builder& op(const char* name, void (T::*fn)()) {
    info_.ops.push_back({name, false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  Builder& op(const char* name, void (T::*fn)(int)) {
    info_.ops.push_back({name, true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }
  Builder& op(const char* name, void (T::*fn)(bool)) {
    info_.ops.push_back({name, true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a != 0); }});
    return *this;
  }

  Builder& validate(std::function<void(const T&, LoadContext&)> fn) {
    auto prev = info_.validate;
    info_.validate = [prev, fn](const Component& c, LoadContext& ctx) {
      if (prev) prev(c, ctx);
      fn(static_cast<const T&>(c), ctx);
    };
    return *this;
  }

  // Inherits the fields, operations and checks of a registered base type.
  template <class B>
  Builder& base() {
    static_assert(std::is_base_of_v<B, T>);
    const TypeInfo* b = Registry::Build(typeid(B));
    if (!b) throw std::logic_error("base type not registered: " + std::string(typeid(B).name()));
    for (auto f : b->fields) {
      f.qualifiedName = InternString(info_.name + "." + f.name);
      info_.fields.push_back(std::move(f));
    }
    for (auto& o : b->ops) info_.ops.push_back(o);
    if (b->validate) info_.validate = b->validate;
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T, class F>
bool Registry::Add(std::string name, F describe) {
  static_assert(std::is_base_of_v<Component, T>);
  AddPending({std::move(name), typeid(T), [describe](TypeInfo& info) {
                info.hooks = HookMask<T>();
                info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
                info.clone = [](const Component& c) {
                  return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
                };
                Builder<T> b(info);
                describe(b);
              }});
  return true;
}

template <class T>
const TypeInfo& Registry::Of() {
  if (const TypeInfo* t = Find(std::type_index(typeid(T)))) return *t;
  TypeInfo& info = AddBare(typeid(T).name(), typeid(T),
                           [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); },
                           [](const Component& c) {
                             return std::static_pointer_cast<Component>(std::make_shared<T>(static_cast<const T&>(c)));
                           });
  info.hooks = HookMask<T>();
  return info;
}

template <class T>
T* GameObject::AddComponent() {
  return static_cast<T*>(AddComponent(Registry::Of<T>()));
}

// ---- field traits for the basic types ----

namespace detail {
[[noreturn]] void wrongType(LoadContext& ctx, const char* expected, const json& got);
// The JSON side of the traits below, in registry.cpp.
bool LoadBool(const json& j, LoadContext& ctx);
long long LoadInteger(const json& j, LoadContext& ctx);
double LoadNumber(const json& j, LoadContext& ctx);  // finite
float LoadFloat(const json& j, LoadContext& ctx);    // finite as a float too
int LoadEnum(const json& j, LoadContext& ctx, const char* const* names, int count);
void LoadString(const json& j, std::string& v, LoadContext& ctx);
void DumpBool(bool v, json& out);
void DumpInteger(long long v, json& out);
void DumpUnsigned(unsigned long long v, json& out);
void DumpNumber(double v, json& out);
void DumpString(const std::string& v, json& out);
// Calls resize(n) and then each(i, element) for an array, with ctx.jsonPath at the element.
void LoadArray(const json& j, LoadContext& ctx, const std::function<void(size_t)>& resize,
               const std::function<void(size_t, const json&)>& each);
void DumpArray(json& out, size_t n, const std::function<void(size_t, json&)>& each);
// A link's reference: nothing for null, else checked and handed to ctx.deferObject.
void DeferLink(const json& j, LoadContext& ctx,
               std::function<void(const std::shared_ptr<GameObject>&)> assign);
void DumpLinkTarget(const GameObject* target, json& out);
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static void load(const json& j, bool& v, LoadContext& ctx) { v = detail::LoadBool(j, ctx); }
  static void dumpTo(bool v, json& out) { detail::DumpBool(v, out); }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static void load(const json& j, V& v, LoadContext& ctx) { v = static_cast<V>(detail::LoadInteger(j, ctx)); }
  static void dumpTo(V v, json& out) {
    if constexpr (std::is_signed_v<V>) detail::DumpInteger(v, out);
    else detail::DumpUnsigned(v, out);
  }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static void load(const json& j, V& v, LoadContext& ctx) {
    if constexpr (std::is_same_v<V, float>)
      v = detail::LoadFloat(j, ctx);
    else
      v = static_cast<V>(detail::LoadNumber(j, ctx));
  }
  static void dumpTo(V v, json& out) { detail::DumpNumber(static_cast<double>(v), out); }
};

// Enumerations are stored as their integer value; an enum may name its values by
// specialising EnumNames (then content may use the names too).
template <class E>
struct EnumNames {
  static constexpr const char* const* names = nullptr;
  static constexpr int count = 0;
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void load(const json& j, E& v, LoadContext& ctx) {
    v = static_cast<E>(detail::LoadEnum(j, ctx, EnumNames<E>::names, EnumNames<E>::count));
  }
  static void dumpTo(E v, json& out) { detail::DumpInteger(static_cast<int>(v), out); }
};

template <>
struct FieldTraits<std::string> {
  static void load(const json& j, std::string& v, LoadContext& ctx) { detail::LoadString(j, v, ctx); }
  static void dumpTo(const std::string& v, json& out) { detail::DumpString(v, out); }
};

template <>
struct FieldTraits<Vec2> {
  static void load(const json& j, Vec2& v, LoadContext& ctx);
  static void dumpTo(Vec2 v, json& out);
};
template <>
struct FieldTraits<Vec3> {
  static void load(const json& j, Vec3& v, LoadContext& ctx);
  static void dumpTo(Vec3 v, json& out);
};
template <>
struct FieldTraits<Color> {
  // [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
  static void load(const json& j, Color& v, LoadContext& ctx);
  static void dumpTo(Color v, json& out);
};

template <class V>
struct FieldTraits<std::vector<V>> {
  static void load(const json& j, std::vector<V>& v, LoadContext& ctx) {
    detail::LoadArray(
        j, ctx,
        [&v](size_t n) {
          v.clear();
          v.resize(n);
        },
        [&v, &ctx](size_t i, const json& e) { FieldTraits<V>::load(e, v[i], ctx); });
  }
  static void dumpTo(const std::vector<V>& v, json& out) {
    detail::DumpArray(out, v.size(), [&v](size_t i, json& e) { detail::DumpValue(v[i], e); });
  }
  static void remap(std::vector<V>& v, const RemapContext& r)
    requires HasRemap<V>
  {
    for (auto& e : v) FieldTraits<V>::remap(e, r);
  }
  static void name(std::vector<V>& v, const char* n)
    requires HasName<V>
  {
    for (auto& e : v) FieldTraits<V>::name(e, n);
  }
};

json DumpLinkTarget(const GameObject* target);

// Links to objects (by scene path or template reference) and to components on them.
template <class T>
struct FieldTraits<Link<T>> {
  static void load(const json& j, Link<T>& link, LoadContext& ctx) {
    link.reset();
    Link<T>* target = &link;
    std::string file = ctx.file(), path = ctx.jsonPath;
    detail::DeferLink(j, ctx, [target, file, path](const std::shared_ptr<GameObject>& o) {
      if constexpr (std::is_same_v<T, GameObject>) {
        target->set(o);
      } else {
        T* c = o->GetComponent<T>();
        if (!c)
          throw ContentError(file, path,
                             "object '" + o->path() + "' has no " + Registry::Of<T>().name);
        target->set(c);
      }
    });
  }
  static void dumpTo(const Link<T>& link, json& out) {
    if constexpr (std::is_same_v<T, GameObject>) detail::DumpLinkTarget(link.get(), out);
    else {
      T* c = link.get();
      detail::DumpLinkTarget(c ? c->gameObject() : nullptr, out);
    }
  }
  static void remap(Link<T>& link, const RemapContext& r) {
    T* cur = link.get();
    if (!cur) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      auto it = r.objects.find(cur);
      if (it != r.objects.end()) link.set(it->second);
    } else {
      auto it = r.components.find(cur);
      if (it != r.components.end()) link.set(static_cast<T*>(it->second));
    }
  }
  static void name(Link<T>& link, const char* n) { link.setFieldName(n); }
};

}  // namespace pf

// Registers a component type; put it in the type's source file.
#define PF_CONCAT_(a, b) a##b
#define PF_CONCAT(a, b) PF_CONCAT_(a, b)
#define PF_REGISTER_COMPONENT(T, ...) \
  static const bool PF_CONCAT(pf_registered_, __COUNTER__) = ::pf::Registry::Add<T>(#T, __VA_ARGS__)
