#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/link.hpp"
#include "engine/core/math.hpp"
#include "engine/core/tag.hpp"

namespace pf {

class GameObject;
class Component;
class Scene;
class Sequence;
struct TypeInfo;
class Collider2D;
struct Collision2D;

// Position, rotation about z (degrees) and scale of an object relative to its parent.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  Vec3 localPosition{0, 0, 0};
  float localRotation = 0;  // degrees about z
  Vec3 localScale{1, 1, 1};

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  Vec3 position() const;  // world
  void setPosition(Vec3 world);
  float rotation() const;  // world, degrees
  void setRotation(float worldDegrees);
  Vec2 lossyScale() const;
  void setLocalPosition(Vec3 p) { localPosition = p; }
  // Points between this transform's local space and world space.
  Vec2 TransformPoint(Vec2 local) const;
  Vec2 InverseTransformPoint(Vec2 world) const;
  void Rotate(float degrees) { localRotation += degrees; }

 private:
  GameObject* owner_;
};

// Base of every component. Hooks run only while the object is active in the hierarchy and
// the component is enabled (Awake and OnDestroy excepted).
class Component : public std::enable_shared_from_this<Component> {
 public:
  Component() = default;
  // Copies carry the content's values, never the runtime links to an owner.
  Component(const Component& o) : std::enable_shared_from_this<Component>(), enabled_(o.enabled_) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  // Before each physics step, with the game's frame clock at the frames that step follows
  // (`Time::gameFrame`): for pieces whose motion the physics must meet on its own clock.
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnTriggerExit2D(Collider2D*) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // The player closes the game (the window, or a script's quit), before anything is torn down.
  virtual void OnApplicationQuit() {}
  virtual void OnGUI() {}
  virtual void OnDestroy() {}

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Scene* scene() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& typeName() const;
  std::shared_ptr<Component> sharedSelf() { return shared_from_this(); }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInParent() const;
  template <class T> T* GetComponentInChildren() const;

  // Delayed and repeating calls of this component's operations, by name, in scaled game time.
  void Invoke(std::string_view op, float delay);
  void InvokeRepeating(std::string_view op, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view op);
  bool IsInvoking(std::string_view op) const;
  // Timed sequences owned by this component; the first step runs at once.
  void StartCoroutine(Sequence seq);
  void StartCoroutine(std::string_view name, Sequence seq);
  void StopCoroutine(std::string_view name);
  void StopAllCoroutines();
  // Holds this component's sequences and delayed calls where they stand, and lets them go on.
  void SuspendScheduled();
  void ResumeScheduled();

  // Runs a registered operation of this component by name; false when it has none by that name.
  bool CallOperation(std::string_view op, int arg = 0);

 private:
  friend class GameObject;
  friend class Scene;
  friend struct TypeInfo;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool liveEnabled_ = false;  // OnEnable has run and OnDisable has not
};

// A node of the scene: name, tag, active flag, transform, components and children.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  Tag tag() const { return tag_; }
  void setTag(Tag t) { tag_ = t; }
  bool CompareTag(Tag t) const { return tag_ == t; }

  Transform transform{this};

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  GameObject* child(std::string_view name) const;
  // Re-parents keeping the local transform (nullptr: a root of its scene).
  void SetParent(GameObject* parent);
  // "/"-separated path of names from the root.
  std::string path() const;
  // Descendant by "/"-separated relative path ("" is this object).
  GameObject* Find(std::string_view relPath) const;

  Scene* scene() const { return scene_; }
  bool isTemplate() const { return scene_ == nullptr; }
  bool isDestroyed() const { return destroyed_; }
  bool surviveSceneLoad = false;
  // Called after every SetActive that changed the flag of an object in a scene (the trace of
  // the game being run).
  struct ActiveHook {
    void (*fn)(GameObject*) = nullptr;
  };
  static inline constexpr Inherited<&ActiveHook::fn> onActiveChanged{};

  template <class T> T* AddComponent();
  Component* AddComponent(const TypeInfo& type);
  // Adds a component made elsewhere (a template loader or a clone).
  Component* AttachComponent(std::shared_ptr<Component> c);
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInParent() const;  // this object, then its ancestors
  template <class T> T* GetComponentInChildren() const;  // depth first, this object first
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  Component* GetComponent(const TypeInfo& type) const;
  Component* GetComponent(std::string_view typeName) const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Calls an operation by name on every component of this subtree (active objects only).
  int BroadcastMessage(std::string_view op, int arg = 0);
  std::shared_ptr<GameObject> sharedSelf() { return shared_from_this(); }

 private:
  friend class Scene;
  friend class Component;
  void updateActiveInHierarchy(bool parentActive, std::vector<Component*>& enabling,
                               std::vector<Component*>& disabling);
  void attachToScene(Scene* s);
  std::string name_;
  Tag tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true only once in a scene
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
};

// ---- templates ----

// dynamic_cast<T*>(c), remembered per class: a component's class alone decides the answer
// and the pointer's offset, and the look-ups by type run every frame over many components
// (a miss walks the class's whole ancestry). Per thread: games run side by side on threads.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    struct Entry {
      const std::type_info* type = nullptr;
      std::ptrdiff_t offset = 0;
      bool is = false;
    };
    static thread_local std::array<Entry, 32> cache{};
    const std::type_info* type = &typeid(*c);
    Entry& e = cache[(reinterpret_cast<std::uintptr_t>(type) >> 4) % cache.size()];
    if (e.type == type)
      return e.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    e.type = type;
    e.is = t != nullptr;
    e.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : 0;
    return t;
  }
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get())) return t;
  return nullptr;
}
template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}
template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->GetComponentInChildren<T>()) return t;
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  auto walk = [&](auto& self, const GameObject* o) -> void {
    if (!includeInactive && !o->activeSelf_) return;
    for (auto& c : o->components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (auto& ch : o->children_) self(self, ch.get());
  };
  walk(walk, this);
  return out;
}
template <class T>
T* Component::GetComponent() const { return owner_ ? owner_->GetComponent<T>() : nullptr; }
template <class T>
T* Component::GetComponentInParent() const { return owner_ ? owner_->GetComponentInParent<T>() : nullptr; }
template <class T>
T* Component::GetComponentInChildren() const { return owner_ ? owner_->GetComponentInChildren<T>() : nullptr; }

}  // namespace pf
