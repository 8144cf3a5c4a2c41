/*
 * Implements the scene: a tree of owned objects, the lists of components that have per-frame
 * hooks, and the queues of delayed calls, sequences and pending removals. Objects enter through
 * AddRoot, which runs Awake and OnEnable at once, while Start waits for the next RunStarts. Lists
 * and queues hold raw component pointers, so removal is done in two stages: an entry is first
 * marked dead or destroyed, and later a sweep erases it before the memory goes. FlushDestroyed
 * does most of that sweeping and must not be called while hooks are being run over the lists,
 * since those loops go by index.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/time.hpp"

namespace pf {

namespace {
constexpr double kEps = 1e-9;  // frame times add up in doubles; 30 x 1/60 is 0.5
constexpr std::string_view kAnyName = "\x01";  // "only unnamed" marker for StopCoroutine("")
}  // namespace

// ---- sequence awaiters ----

void Wait::await_suspend(Sequence::Handle h) const noexcept {
  // The promise carries the wake conditions from here to RunScheduled. At game time 2.0 in frame
  // 100, a wait of 0.5 stores wakeAt 2.5 and minFrame 101. The frame bound makes even a wait of 0
  // seconds give up the rest of the current frame.
  auto& p = h.promise();
  p.unscaled = false;
  p.wakeAt = Time::timeD + seconds;
  p.minFrame = Time::frameCount + 1;
}
void WaitUnscaled::await_suspend(Sequence::Handle h) const noexcept {
  // The unscaled flag makes RunScheduled compare wakeAt with the unscaled clock and makes Resume
  // shift it by the unscaled gap, so it must match the clock read on the next line.
  auto& p = h.promise();
  p.unscaled = true;
  p.wakeAt = Time::unscaledTimeD + seconds;
  p.minFrame = Time::frameCount + 1;
}
void NextFrame::await_suspend(Sequence::Handle h) const noexcept {
  // The wake time is already reached when it is stored, so only minFrame holds the sequence back.
  auto& p = h.promise();
  p.unscaled = false;
  p.wakeAt = Time::timeD;
  p.minFrame = Time::frameCount + 1;
}

// ---- Scene ----

Scene::Scene() : context_(&EngineContext::Current()) { context_->scene = this; }

// Falls back to the default step when no scene is bound to the current context.
float Time::PhysicsStep() {
  Scene* s = EngineContext::Current().scene;
  return s ? s->physicsStep() : Scene::kDefaultPhysicsStep;
}

Scene::~Scene() {
  // Tear down as a quit would: every component gets OnDisable and OnDestroy, so single
  // instances clear themselves.
  for (auto& r : sequences_)
    if (r.handle) r.handle.destroy();
  // Emptied before the hooks below run, so that the second pass meets only handles added since and
  // no frame is destroyed twice.
  sequences_.clear();
  invokes_.clear();
  // destroyNow erases from roots_, so the loop needs its own list. The copy also keeps the root
  // objects alive until the raw pointer lists below have been cleared.
  auto roots = roots_;
  for (auto& r : roots) destroyNow(r.get());
  live_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  guiUsers_.clear();
  fixedUpdaters_.clear();
  roots_.clear();
  pendingDestroy_.clear();
  // An OnDisable hook can still start a sequence while its object is active, and destroyNow only
  // marks sequences dead, so the frames added during the teardown are freed here.
  for (auto& r : sequences_)
    if (r.handle) r.handle.destroy();
  sequences_.clear();
  // Another scene may have taken the slot in the meantime; its pointer must stay.
  if (context_->scene == this) context_->scene = nullptr;
}

// Accepts a null component, or one without an object or type, and prints "?" for the part it can't
// name.
void Scene::LogHookError(const Component* c, const char* hook, const std::exception& e) {
  std::string where = c && c->gameObject() ? c->gameObject()->path() : "?";
  std::string type = c && c->type_ ? c->type_->name : "?";
  Log::Error("exception in " + type + "." + hook + " on '" + where + "': " + e.what());
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  return AddRoot(std::make_shared<GameObject>(std::move(name)), parent);
}

// Links the tree in, then collects the components whose state changes, and only then runs their
// hooks, so that Awake already finds the object in its place. The scene or the parent holds the
// owning pointer; the returned one is a plain view of it.
GameObject* Scene::AddRoot(std::shared_ptr<GameObject> root, GameObject* parent) {
  root->parent_ = parent;
  if (parent) parent->children_.push_back(root);
  else roots_.push_back(root);
  root->attachToScene(this);
  std::vector<Component*> enabling, disabling;
  // A root counts as having an active parent, so its own active flag decides.
  root->updateActiveInHierarchy(parent ? parent->activeInHierarchy_ : true, enabling, disabling);
  Activate(enabling, disabling);
  return root.get();
}

namespace {
// Copies one object and its subtree depth first and records each original with its copy in `map`.
// Links are left as cloned, because a target may come later in the walk: a component on the first
// child can point at the second, which has no copy yet.
std::shared_ptr<GameObject> cloneRec(const GameObject& src, RemapContext& map,
                                     std::vector<Component*>& clones) {
  auto dst = std::make_shared<GameObject>(src.name());
  dst->setTag(src.tag());
  dst->SetActive(src.activeSelf());
  dst->transform.localPosition = src.transform.localPosition;
  dst->transform.localRotation = src.transform.localRotation;
  dst->transform.localScale = src.transform.localScale;
  dst->surviveSceneLoad = src.surviveSceneLoad;
  map.objects[&src] = dst.get();
  for (auto& c : src.components()) {
    auto copy = c->type().clone(*c);
    Component* raw = dst->AttachComponent(copy);
    map.components[c.get()] = raw;
    clones.push_back(raw);
  }
  for (auto& ch : src.children()) {
    auto cc = cloneRec(*ch, map, clones);
    // Link the child without scene bookkeeping: the copy is outside any scene yet.
    cc->SetParent(dst.get());
  }
  return dst;
}
}  // namespace

// Works in two passes: cloneRec builds the whole tree and fills the map, then the remap function
// of each field that has one is applied to the copies. No hook is run here, since activation
// belongs to AddRoot.
std::shared_ptr<GameObject> Scene::CloneTree(const GameObject& original) {
  RemapContext map;
  std::vector<Component*> clones;
  auto root = cloneRec(original, map, clones);
  for (Component* c : clones)
    for (auto& f : c->type().fields)
      if (f.remap) f.remap(*c, map);
  return root;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
  auto root = CloneTree(original);
  return AddRoot(root, parent);
}

GameObject* Scene::Instantiate(const GameObject& original, Vec3 position, GameObject* parent) {
  // The parent pointer is set only while the transform is placed, so that the setters can take the
  // parent into account. The parent's child list stays untouched until AddRoot makes the link in
  // both directions.
  auto root = CloneTree(original);
  // Place before activation so that Awake sees the final transform.
  root->parent_ = parent;
  root->transform.setPosition(position);
  root->transform.setRotation(0);
  root->parent_ = nullptr;
  return AddRoot(root, parent);
}

// Ignores null, objects already marked, and objects that are not in this scene, such as templates.
// A delay of zero or less means the immediate path.
void Scene::Destroy(GameObject* obj, float delay) {
  if (!obj || obj->destroyed_ || obj->scene_ != this) return;
  if (delay > 0) {
    // The weak pointer lets the object die earlier by other means. Until the delay is over it
    // isn't marked, so searches still find it and it can still be destroyed at once.
    timedDestroy_.push_back({obj->weak_from_this(), Time::timeD + delay});
    return;
  }
  // Marking now hides the object from the searches and makes a second Destroy do nothing; the
  // hooks and the unlinking wait for FlushDestroyed.
  obj->destroyed_ = true;
  pendingDestroy_.push_back(obj->shared_from_this());
}

// Unlike the object version this doesn't set the destroyed flag, so the component goes on running
// until the flush. It may be queued twice; the flush skips the second entry because the first has
// set the flag.
void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  pendingComponentDestroy_.push_back(c->shared_from_this());
}

// Only the flag on a root counts: children go or stay with it. Destroy just marks and queues, so
// roots_ doesn't change under the loop.
void Scene::UnloadNonSurvivors() {
  for (auto& r : roots_)
    if (!r->surviveSceneLoad) Destroy(r.get());
}

// With "/A/B/C" the roots are compared with "A" and the rest, "B/C", is searched below a match.
// Root names may repeat, so when one "A" lacks the rest the next "A" is tried. Inactive roots are
// searched too.
GameObject* Scene::Find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t j = path.find('/');
  std::string_view first = path.substr(0, j);
  for (auto& r : roots_)
    if (r->name() == first && !r->destroyed_) {
      if (j == std::string_view::npos) return r.get();
      if (GameObject* o = r->Find(path.substr(j + 1))) return o;
    }
  return nullptr;
}

namespace {
// Parents before children; a visit returning false ends the whole walk, not only its level,
// so that the first match in that order is the one kept.
template <class F>
bool walk(const std::vector<std::shared_ptr<GameObject>>& objs, F&& f) {
  for (auto& o : objs) {
    if (!f(o.get()) || !walk(o->children(), f)) return false;
  }
  return true;
}
}  // namespace

GameObject* Scene::FindWithTag(Tag tag) const {
  GameObject* found = nullptr;
  walk(roots_, [&](GameObject* o) {
    if (o->tag() == tag && o->activeInHierarchy() && !o->isDestroyed()) found = o;
    return found == nullptr;
  });
  return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(Tag tag) const {
  std::vector<GameObject*> out;
  walk(roots_, [&](GameObject* o) {
    if (o->tag() == tag && o->activeInHierarchy() && !o->isDestroyed()) out.push_back(o);
    return true;
  });
  return out;
}

// Returns the earliest attached match. Destroyed components stay in live_ until the next flush,
// hence the check.
Component* Scene::FindComponentByTypeName(std::string_view typeName) const {
  for (Component* c : live_)
    if (!c->destroyed_ && c->type_->name == typeName) return c;
  return nullptr;
}

// Sorts a component into the lists of the hooks its type has, so the frame steps visit only those
// that need the call. Without type information it goes into all of them. Appending keeps the lists
// in the order of attachment, which is also the order of the calls.
void Scene::OnComponentAttached(Component* c) {
  live_.push_back(c);
  unsigned hooks = c->type_ ? c->type_->hooks : kHookAll;
  if (hooks & kHookUpdate) updaters_.push_back(c);
  if (hooks & kHookLateUpdate) lateUpdaters_.push_back(c);
  if (hooks & kHookGUI) guiUsers_.push_back(c);
  if (hooks & kHookFixedUpdate) fixedUpdaters_.push_back(c);
}

// Runs the hooks for a change of active state, the disabling side first. liveEnabled_ records that
// OnEnable has been called without a matching OnDisable, so the two alternate. Both flags here are
// set before their hook, so a nested change made by that hook doesn't repeat it. Delayed calls are
// not cancelled by deactivation; only sequences are.
void Scene::Activate(std::vector<Component*>& enabling, std::vector<Component*>& disabling) {
  for (Component* c : disabling) {
    if (c->destroyed_) continue;
    if (c->liveEnabled_) {
      c->liveEnabled_ = false;
      Guard(c, "OnDisable", [&] { c->OnDisable(); });
    }
    StopSequences(c);  // sequences end with their owner's object
  }
  for (Component* c : enabling) {
    // A hook that ran earlier in this loop may have switched off or destroyed a component that is
    // still in the list.
    if (c->destroyed_ || !c->owner_->activeInHierarchy_) continue;
    // Awake runs once, and also for a component that is itself disabled, as long as its object is
    // active.
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard(c, "Awake", [&] { c->Awake(); });
    }
    // Awake may have deactivated or destroyed it (a duplicate single instance).
    if (c->destroyed_ || !c->owner_->activeInHierarchy_ || c->owner_->destroyed_) continue;
    if (c->enabled_ && !c->liveEnabled_) {
      c->liveEnabled_ = true;
      Guard(c, "OnEnable", [&] { c->OnEnable(); });
      // Disabling and enabling again before the first Start queues the component twice; started_
      // makes RunStarts pass over the second entry.
      if (!c->started_) startQueue_.push_back(c);
    }
  }
}

void Scene::RunStarts() {
  // Starts queued while starting run in the next frame's pass, as the frame order says.
  std::vector<Component*> q;
  q.swap(startQueue_);
  for (Component* c : q) {
    if (c->owner_->destroyed_) continue;  // destroyed before its first frame: never starts
    if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) {
      // An entry put back here survives the erase at the end only if liveEnabled_ is set.
      // Otherwise it leaves the queue, and Activate adds it again at its next OnEnable, as
      // started_ is still false.
      if (!c->started_ && !c->destroyed_) startQueue_.push_back(c);  // start when enabled
      continue;
    }
    // Set before the call, so a Start that throws is logged and not tried again.
    c->started_ = true;
    Guard(c, "Start", [&] { c->Start(); });
  }
  // Keep only those still waiting to be enabled.
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                   [](Component* c) { return c->started_ || c->destroyed_ || !c->liveEnabled_; }),
                    startQueue_.end());
}

void Scene::RunFixedUpdates() {
  // The loop goes by index up to a count taken beforehand, because a hook can attach components
  // and make the vector reallocate. Destroyed entries are skipped, not erased, so the indexes stay
  // valid.
  size_t n = fixedUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = fixedUpdaters_[i];
    if (c->liveEnabled_ && c->started_ && !c->destroyed_) Guard(c, "FixedUpdate", [&] { c->FixedUpdate(); });
  }
}

void Scene::RunUpdates() {
  // Components added by an Update wait for the next frame: the count is taken first.
  size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    // Requiring started_ keeps Update from reaching a component before its Start has been called.
    if (c->liveEnabled_ && c->started_ && !c->destroyed_) Guard(c, "Update", [&] { c->Update(); });
  }
}

void Scene::RunLateUpdates() {
  size_t n = lateUpdaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = lateUpdaters_[i];
    if (c->liveEnabled_ && c->started_ && !c->destroyed_) Guard(c, "LateUpdate", [&] { c->LateUpdate(); });
  }
}

void Scene::RunGUI() {
  size_t n = guiUsers_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = guiUsers_[i];
    // started_ isn't required here, so OnGUI can come before Start for a component enabled later
    // in the frame than RunStarts.
    if (c->liveEnabled_ && !c->destroyed_) Guard(c, "OnGUI", [&] { c->OnGUI(); });
  }
}

void Scene::SendApplicationPause(bool paused) {
  // Walks all live components, not a hook list, and tells those enabled, whether started or not.
  // Components attached by a hook during the walk are not told.
  size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    if (c->liveEnabled_ && !c->destroyed_)
      Guard(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  }
}

void Scene::SendApplicationQuit() {
  size_t n = live_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = live_[i];
    if (c->liveEnabled_ && !c->destroyed_) Guard(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  }
}

// ---- delayed calls ----

bool Scene::isSuspended(const Component* owner) const {
  for (auto& s : suspended_)
    if (s.owner == owner) return true;
  return false;
}

// Looks the operation up now, so an unknown name is reported where it is scheduled. A negative
// delay counts as 0, and a rate of 0 or less is stored as -1, meaning once. At time 10 a delay of
// 2 with rate 0.5 gives calls due at 12, 12.5, 13 and so on.
void Scene::ScheduleInvoke(Component* owner, std::string_view op, double delay, double rate) {
  const OpInfo* info = owner->type_->findOp(op);
  if (!info) {
    Log::Warning("cannot schedule '" + std::string(op) + "': " + owner->type_->name +
                 " has no such operation");
    return;
  }
  invokes_.push_back({owner, std::string(op), info, Time::timeD + std::max(0.0, delay),
                      rate > 0 ? rate : -1, order_++});
}

// Only marks the entries, since RunScheduled may be in the middle of its calls; the erasing comes
// later. An empty name cancels all calls of the owner.
void Scene::CancelInvokes(Component* owner, std::string_view op) {
  for (auto& i : invokes_)
    if (i.owner == owner && (op.empty() || i.name == op)) i.dead = true;
}

bool Scene::IsInvoking(const Component* owner, std::string_view op) const {
  for (auto& i : invokes_)
    if (!i.dead && i.owner == owner && (op.empty() || i.name == op)) return true;
  return false;
}

// Suspensions don't nest: a second Suspend keeps the first start time, and one Resume ends it.
void Scene::Suspend(Component* owner) {
  if (!isSuspended(owner)) suspended_.push_back({owner, Time::timeD, Time::unscaledTimeD});
}

void Scene::Resume(Component* owner) {
  for (auto it = suspended_.begin(); it != suspended_.end(); ++it) {
    if (it->owner != owner) continue;
    // Adds the time spent suspended to what was pending, so the remaining wait is kept. A call due
    // at 5, suspended at 3 and resumed at 10, moves by 7 to 12 and still has 2 seconds to go.
    double dg = Time::timeD - it->gameTime, dr = Time::unscaledTimeD - it->realTime;
    for (auto& i : invokes_)
      if (i.owner == owner) i.due += dg;
    for (auto& r : sequences_)
      if (r.owner == owner && !r.dead) {
        auto& p = r.handle.promise();
        p.wakeAt += p.unscaled ? dr : dg;
      }
    suspended_.erase(it);
    return;
  }
}

// ---- sequences ----

void Scene::StartSequence(Component* owner, std::string name, Sequence seq) {
  // From here the scene owns the coroutine frame and has to destroy it on each path, including the
  // refusal below.
  auto h = seq.release();
  if (!h) return;
  // Refuses only when the object is inactive; a disabled component on an active object may still
  // start sequences.
  if (!owner->isActiveAndEnabled() && !(owner->owner_ && owner->owner_->activeInHierarchy_)) {
    Log::Warning("sequence not started: '" + (owner->owner_ ? owner->owner_->path() : "?") +
                 "' is inactive");
    h.destroy();
    return;
  }
  sequences_.push_back({owner, std::move(name), h, order_++});
  // The first step runs at once, inside this call, up to the first wait.
  resumeSequence(sequences_.back());
}

bool Scene::resumeSequence(Running& r) {
  // `r` may move while the step runs (a step can start sequences): keep the handle.
  auto h = r.handle;
  Component* owner = r.owner;
  // While this is above zero sweepSequences does nothing, so a step that stops its own sequence
  // doesn't have its frame destroyed under it. It is a counter because a step can start another
  // sequence, which nests.
  ++resumingDepth_;
  h.resume();
  --resumingDepth_;
  if (h.done()) {
    if (auto err = h.promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        LogHookError(owner, "sequence", e);
      } catch (...) {
        Log::Error("unknown exception in a sequence");
      }
    }
    // Found again by handle, as `r` may no longer refer to this entry. The frame itself is freed
    // by a later sweep.
    for (auto& s : sequences_)
      if (s.handle == h) s.dead = true;
    return false;
  }
  return true;
}

// An empty name stops all sequences of the owner, the marker only those without a name, and other
// names must match exactly. Entries are just marked, so this may be called from inside a running
// step.
void Scene::StopSequences(Component* owner, std::string_view name) {
  for (auto& r : sequences_)
    if (r.owner == owner && (name.empty() || (name == kAnyName ? r.name.empty() : r.name == name)))
      r.dead = true;
}

size_t Scene::runningSequences(const Component* owner) const {
  size_t n = 0;
  for (auto& r : sequences_)
    if (!r.dead && r.owner == owner) ++n;
  return n;
}

void Scene::sweepSequences() {
  if (resumingDepth_ > 0) return;
  auto it = std::remove_if(sequences_.begin(), sequences_.end(), [](Running& r) {
    if (!r.dead) return false;
    // The handle is destroyed while its entry is being dropped, so each dead frame is freed once.
    if (r.handle) r.handle.destroy();
    return true;
  });
  sequences_.erase(it, sequences_.end());
}

void Scene::RunScheduled() {
  // Delayed and repeating calls, earliest first.
  double now = Time::timeD + kEps;
  std::vector<size_t> due;
  for (size_t i = 0; i < invokes_.size(); ++i)
    if (!invokes_[i].dead && invokes_[i].due <= now && !isSuspended(invokes_[i].owner)) due.push_back(i);
  // Equal due times fall back to the order of scheduling, which gives the sort a fixed result.
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    auto &x = invokes_[a], &y = invokes_[b];
    return x.due != y.due ? x.due < y.due : x.order < y.order;
  });
  // Order numbers identify the calls from here on, since a call can add entries to invokes_ or
  // cause others to be erased, which makes iterators and positions unreliable.
  std::vector<uint64_t> order;
  for (size_t i : due) order.push_back(invokes_[i].order);
  for (uint64_t o : order) {
    auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](auto& v) { return v.order == o; });
    // An earlier call in this pass may have cancelled this one.
    if (it == invokes_.end() || it->dead) continue;
    // Copied out because the call may schedule more and reallocate invokes_, leaving `it`
    // dangling.
    Component* owner = it->owner;
    const OpInfo* op = it->op;
    std::string name = it->name;
    // Updated before the call, so that the operation can cancel its own repetition. The rate is
    // added to the due time, not to the current time, so the beat doesn't drift. One pass makes
    // one call per entry: due at 1.0 with rate 0.1 and the clock at 1.35, it is called once and
    // catches up in later passes.
    if (it->rate > 0) it->due += it->rate;
    else it->dead = true;
    if (owner->destroyed_) continue;
    Guard(owner, name.c_str(), [&] { op->call(*owner, 0); });
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& v) { return v.dead; }),
                 invokes_.end());

  // Timed destruction.
  for (auto& t : timedDestroy_)
    if (t.due <= now)
      if (auto o = t.obj.lock()) Destroy(o.get());
  // Entries whose object has already gone are dropped before their time.
  timedDestroy_.erase(std::remove_if(timedDestroy_.begin(), timedDestroy_.end(),
                                     [&](auto& t) { return t.due <= now || t.obj.expired(); }),
                      timedDestroy_.end());

  // Sequences whose wait is over.
  size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    Running& r = sequences_[i];
    if (r.dead || isSuspended(r.owner)) continue;
    auto& p = r.handle.promise();
    if (Time::frameCount < p.minFrame) continue;
    double t = p.unscaled ? Time::unscaledTimeD : Time::timeD;
    // A new wait counts from the clock at the resume, not from the old wakeAt, so overshoot adds
    // up: with even frames of 1/60 second, waits of 0.12 take 8 frames each, about 0.133 seconds.
    if (p.wakeAt > t + kEps) continue;
    resumeSequence(sequences_[i]);
  }
  sweepSequences();
}

// ---- destruction ----

void Scene::removeRoot(GameObject* obj) {
  roots_.erase(std::remove_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == obj; }),
               roots_.end());
}

// Cuts the component's ties to the schedulers. The suspension has to go as well, because it is
// matched by address and a later component could get the same one. The hook lists are only flagged
// as dirty, for FlushDestroyed to compact.
void Scene::forgetComponent(Component* c) {
  CancelInvokes(c);
  StopSequences(c);
  suspended_.erase(std::remove_if(suspended_.begin(), suspended_.end(), [&](auto& s) { return s.owner == c; }),
                   suspended_.end());
  c->destroyed_ = true;
  liveDirty_ = true;
}

// Removes an object and its subtree at once. The caller must hold a shared pointer to `obj`, since
// the unlinking at the end can release the scene's last one while `obj` is still in use.
void Scene::destroyNow(GameObject* obj) {
  obj->destroyed_ = true;
  std::vector<GameObject*> subtree;
  auto collect = [&](auto& self, GameObject* o) -> void {
    subtree.push_back(o);
    for (auto& ch : o->children_) self(self, ch.get());
  };
  collect(collect, obj);
  // OnDisable goes through the whole subtree before the first OnDestroy, so these hooks run while
  // the other components of the tree are not yet torn down.
  for (GameObject* o : subtree)
    for (auto& c : o->components_)
      if (c->liveEnabled_ && !c->destroyed_) {
        c->liveEnabled_ = false;
        Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
      }
  for (GameObject* o : subtree) {
    o->destroyed_ = true;
    o->activeInHierarchy_ = false;
    for (auto& c : o->components_)
      if (!c->destroyed_) {
        // A component that never had Awake gets no OnDestroy. Those already destroyed are skipped,
        // so a child queued along with its parent doesn't get its hooks twice.
        if (c->awoken_) Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
        forgetComponent(c.get());
      }
  }
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::remove_if(sib.begin(), sib.end(), [&](auto& s) { return s.get() == obj; }), sib.end());
    obj->parent_ = nullptr;
  } else {
    removeRoot(obj);
  }
}

void Scene::FlushDestroyed() {
  std::vector<std::shared_ptr<GameObject>> keep;  // freed after the live list is compacted
  std::vector<std::shared_ptr<Component>> keepC;
  // Hooks may queue further removals, so this repeats until both queues stay empty. Each batch is
  // moved out first, which lets the hooks append to the queues safely during the loop.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    auto objs = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& o : objs) {
      if (o->scene_ == this) destroyNow(o.get());
      keep.push_back(std::move(o));
    }
    auto comps = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& c : comps) {
      if (c->destroyed_) continue;
      if (c->liveEnabled_) {
        c->liveEnabled_ = false;
        Guard(c.get(), "OnDisable", [&] { c->OnDisable(); });
      }
      if (c->awoken_) Guard(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
      forgetComponent(c.get());
      if (GameObject* o = c->owner_) {
        auto& v = o->components_;
        // The object drops its reference here; `keepC` then holds the component until the raw
        // pointers to it have been erased.
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
      }
      keepC.push_back(std::move(c));
    }
  }
  if (liveDirty_) {
    auto gone = [](Component* c) { return c->destroyed_; };
    // Must come before `keep` and `keepC` go out of scope, as the test reads the destroyed flag
    // through the raw pointers. remove_if keeps the remaining components in order.
    for (auto* list : {&live_, &updaters_, &lateUpdaters_, &guiUsers_, &fixedUpdaters_})
      list->erase(std::remove_if(list->begin(), list->end(), gone), list->end());
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(),
                                     [](Component* c) { return c->destroyed_; }),
                      startQueue_.end());
    liveDirty_ = false;
  }
  sweepSequences();
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& v) { return v.dead; }),
                 invokes_.end());
}

}  // namespace pf
