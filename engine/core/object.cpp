/*
 * Implements the scene tree: transforms that compose up the parent chain, components that pass
 * timers and coroutines on to their scene, and game objects that hold children and components.
 * World values are not stored but worked out from the local fields on each call, so moving a
 * parent moves what hangs below it. SetActive and SetParent first update the activeInHierarchy_
 * flags of the subtree, collecting the components whose state flipped, and only then hand those to
 * Scene::Activate.
 */
#include "engine/core/object.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace pf {

// ---- Transform ----

namespace {
// Turns counterclockwise with y up; zero degrees returns the point untouched, free of rounding.
Vec2 rotate(Vec2 p, float degrees) {
  if (degrees == 0) return p;
  float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}
}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform : nullptr;
}

// Scales, then rotates, then translates, then lets the parent do the same. With scale 2, rotation
// 90 and position (5,0), local (1,0) becomes (2,0), then (0,2), then (5,2).
Vec2 Transform::TransformPoint(Vec2 local) const {
  Vec2 p = rotate({local.x * localScale.x, local.y * localScale.y}, localRotation);
  p = p + localPosition.xy();
  if (const Transform* t = parent()) return t->TransformPoint(p);
  return p;
}

namespace {
// The transforms from `t` up to its root, root last; 0 when deeper than `n` (the caller then
// recurses). Walks that run from the root down collect them once instead of recursing.
int chainUp(const Transform* t, const Transform** chain, int n) {
  int k = 0;
  for (; t; t = t->parent()) {
    // Tested before the write, so a chain of exactly n still fits: with n = 16, the seventeenth
    // transform makes the result 0.
    if (k == n) return 0;
    chain[k++] = t;
  }
  return k;
}
constexpr int kChain = 16;

// Undoes one level in reverse order: position, rotation, scale. An axis with scale 0 cannot be
// inverted and gives 0 instead of infinity or NaN.
Vec2 inverseOne(const Transform& t, Vec2 p) {
  p = rotate(p - t.localPosition.xy(), -t.localRotation);
  return {t.localScale.x != 0 ? p.x / t.localScale.x : 0, t.localScale.y != 0 ? p.y / t.localScale.y : 0};
}
}  // namespace

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  // From the root down, as the recursion did: the physics asks this of every moving body
  // with a parent after every step.
  const Transform* chain[kChain];
  if (int n = chainUp(this, chain, kChain)) {
    Vec2 p = world;
    for (int i = n - 1; i >= 0; --i) p = inverseOne(*chain[i], p);
    return p;
  }
  // Chains deeper than kChain peel off one level per call until the rest fits the array.
  Vec2 p = world;
  if (const Transform* t = parent()) p = t->InverseTransformPoint(p);
  return inverseOne(*this, p);
}

Vec3 Transform::position() const {
  const GameObject* up = owner_->parent();
  if (!up) return localPosition;
  // One walk up instead of two recursions (scripts ask this of every ball every frame): the
  // point through each parent's TransformPoint in turn, the depth summed from the root down,
  // the same operations in the same order.
  constexpr int kDepth = 16;
  const Transform* chain[kDepth];
  int n = 0;
  Vec2 p = localPosition.xy();
  for (const GameObject* a = up; a; a = a->parent()) {
    const Transform& at = a->transform;
    p = rotate({p.x * at.localScale.x, p.y * at.localScale.y}, at.localRotation) + at.localPosition.xy();
    // n goes on counting past the array's end, which is how the test below learns that the chain
    // is incomplete.
    if (n < kDepth) chain[n] = &at;
    ++n;
  }
  float z;
  if (n > kDepth) {
    z = up->transform.position().z;
  } else {
    // Depth is a plain sum, untouched by scale or rotation. The order is kept because float
    // addition rounds differently in another order.
    z = chain[n - 1]->localPosition.z;
    for (int i = n - 2; i >= 0; --i) z = z + chain[i]->localPosition.z;
  }
  return {p.x, p.y, z + localPosition.z};
}

// Solves for the local position that gives `world` under the present parent. Depth is a
// difference: world z 5 under a parent at z 3 stores 2.
void Transform::setPosition(Vec3 world) {
  const Transform* t = parent();
  if (!t) {
    localPosition = world;
    return;
  }
  Vec2 p = t->InverseTransformPoint(world.xy());
  localPosition = {p.x, p.y, world.z - t->position().z};
}

float Transform::rotation() const {
  const Transform* chain[kChain];
  if (int n = chainUp(this, chain, kChain)) {
    float r = chain[n - 1]->localRotation;  // summed from the root down, as the recursion did
    for (int i = n - 2; i >= 0; --i) r = r + chain[i]->localRotation;
    return r;
  }
  const Transform* t = parent();
  return t ? t->rotation() + localRotation : localRotation;
}

// Angles add up along the chain and are not wrapped to 360: asking for 90 under a parent at 30
// stores 60.
void Transform::setRotation(float worldDegrees) {
  const Transform* t = parent();
  localRotation = t ? worldDegrees - t->rotation() : worldDegrees;
}

// Multiplies scales per axis and ignores rotation, so it is only approximate when a rotated child
// sits under an unevenly scaled parent.
Vec2 Transform::lossyScale() const {
  const Transform* t = parent();
  Vec2 s{localScale.x, localScale.y};
  if (!t) return s;
  Vec2 ps = t->lossyScale();
  return {s.x * ps.x, s.y * ps.y};
}

// ---- Component ----

Transform& Component::transform() const { return owner_->transform; }
Scene* Component::scene() const { return owner_ ? owner_->scene() : nullptr; }
const std::string& Component::typeName() const { return type_->name; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is already recorded here, but the callbacks wait while the object is inactive.
  // liveEnabled_ tells whether the component counts as enabled, which keeps OnEnable and OnDisable
  // paired.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) return;
  if (on && !liveEnabled_) {
    // Set before the callback, so an OnEnable that switches its own component off still gets the
    // matching OnDisable.
    liveEnabled_ = true;
    Scene::Guard(this, "OnEnable", [&] { OnEnable(); });
    if (!started_) owner_->scene()->startQueue_.push_back(this);
  } else if (!on && liveEnabled_) {
    liveEnabled_ = false;
    Scene::Guard(this, "OnDisable", [&] { OnDisable(); });
  }
}

void Component::Invoke(std::string_view op, float delay) {
  // Passes -1 where InvokeRepeating passes its rate.
  if (Scene* s = scene()) s->ScheduleInvoke(this, op, delay, -1);
}
void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
  if (Scene* s = scene()) s->ScheduleInvoke(this, op, delay, rate);
}
void Component::CancelInvoke() {
  if (Scene* s = scene()) s->CancelInvokes(this);
}
void Component::CancelInvoke(std::string_view op) {
  // An empty name is replaced by a control character, so the scene gets no empty name from here;
  // cancelling everything is the overload without a name.
  if (Scene* s = scene()) s->CancelInvokes(this, op.empty() ? std::string_view("\x01") : op);
}
bool Component::IsInvoking(std::string_view op) const {
  Scene* s = scene();
  return s && s->IsInvoking(this, op);
}
void Component::StartCoroutine(Sequence seq) { StartCoroutine("", std::move(seq)); }
void Component::StartCoroutine(std::string_view name, Sequence seq) {
  if (Scene* s = scene()) s->StartSequence(this, std::string(name), std::move(seq));
}
void Component::StopCoroutine(std::string_view name) {
  if (Scene* s = scene()) s->StopSequences(this, name.empty() ? std::string_view("\x01") : name);
}
void Component::StopAllCoroutines() {
  if (Scene* s = scene()) s->StopSequences(this);
}
void Component::SuspendScheduled() {
  if (Scene* s = scene()) s->Suspend(this);
}
void Component::ResumeScheduled() {
  if (Scene* s = scene()) s->Resume(this);
}

// Does not look at whether the component is enabled; false means only that its type lacks the
// operation.
bool Component::CallOperation(std::string_view op, int arg) {
  const OpInfo* o = type_->findOp(op);
  if (!o) return false;
  o->call(*this, arg);
  return true;
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::child(std::string_view n) const {
  for (auto& c : children_)
    if (c->name_ == n) return c.get();
  return nullptr;
}

// Walks down one segment at a time, skipping empty ones and ".", so "A//B/" finds the same as
// "A/B" and "" gives this object. ".." is not the parent: it is looked up as a child's name.
GameObject* GameObject::Find(std::string_view relPath) const {
  const GameObject* cur = this;
  size_t i = 0;
  while (cur && i <= relPath.size()) {
    size_t j = relPath.find('/', i);
    if (j == std::string_view::npos) j = relPath.size();
    std::string_view seg = relPath.substr(i, j - i);
    if (!seg.empty() && seg != ".") cur = cur->child(seg);
    i = j + 1;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::path() const {
  if (!parent_) return name_;
  return parent_->path() + "/" + name_;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  // Outside a scene only the object's own flag changes, with no callbacks.
  if (!scene_ || destroyed_) return;
  std::vector<Component*> enabling, disabling;
  updateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, enabling, disabling);
  scene_->Activate(enabling, disabling);
  // Also runs when an inactive parent keeps the effective state unchanged.
  if (onActiveChanged) onActiveChanged(this);
}

void GameObject::updateActiveInHierarchy(bool parentActive, std::vector<Component*>& enabling,
                                         std::vector<Component*>& disabling) {
  bool now = parentActive && activeSelf_;
  // Stopping here is enough: what lies below depends on this object's state, which has not
  // changed. Components are only collected, so no callback sees a half-updated tree.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (auto& c : components_) (now ? enabling : disabling).push_back(c.get());
  for (auto& ch : children_) ch->updateActiveInHierarchy(now, enabling, disabling);
}

void GameObject::attachToScene(Scene* s) {
  scene_ = s;
  for (auto& c : components_) s->OnComponentAttached(c.get());
  for (auto& ch : children_) ch->attachToScene(s);
}

void GameObject::SetParent(GameObject* np) {
  if (np == parent_) return;
  // Keeps the object alive while it is in neither the old nor the new list.
  auto self = shared_from_this();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), self), sib.end());
  } else if (scene_) {
    scene_->removeRoot(this);
  }
  // The local transform stays as it is, so the world position may jump with the new parent.
  parent_ = np;
  if (np) np->children_.push_back(self);
  else if (scene_) scene_->roots_.push_back(self);
  if (scene_ && !destroyed_) {
    std::vector<Component*> enabling, disabling;
    updateActiveInHierarchy(np ? np->activeInHierarchy_ : true, enabling, disabling);
    scene_->Activate(enabling, disabling);
  }
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  auto c = type.create();
  c->type_ = &type;
  return AttachComponent(std::move(c));
}

Component* GameObject::AttachComponent(std::shared_ptr<Component> c) {
  if (!c->type_) {
    // typeid on a reference gives the derived class, which is the key the registry needs.
    Component& dynamic = *c;
    c->type_ = Registry::Find(std::type_index(typeid(dynamic)));
  }
  if (!c->type_) throw std::logic_error("component type not registered");
  c->owner_ = this;
  // Owner and links are set up before the scene hears of the component, since activation may run
  // its code.
  c->type_->initLinks(*c);
  components_.push_back(c);
  if (scene_) {
    scene_->OnComponentAttached(c.get());
    if (activeInHierarchy_) {
      std::vector<Component*> enabling{c.get()}, disabling;
      scene_->Activate(enabling, disabling);
    }
  }
  return c.get();
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  // Compares TypeInfo addresses, so a component of a derived type does not match its base.
  for (auto& c : components_)
    if (c->type_ == &type) return c.get();
  return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->type_->name == typeName) return c.get();
  return nullptr;
}

// Returns how many components had the operation, in this object and its active descendants.
int GameObject::BroadcastMessage(std::string_view op, int arg) {
  if (!activeInHierarchy_ && scene_) return 0;
  int n = 0;
  // Copy: a receiver may change the tree.
  auto comps = components_;
  for (auto& c : comps)
    if (c->CallOperation(op, arg)) ++n;
  // Copied only after this object's own components ran, so children they added are reached too.
  auto kids = children_;
  for (auto& ch : kids)
    if (ch->activeSelf_) n += ch->BroadcastMessage(op, arg);
  return n;
}

}  // namespace pf
