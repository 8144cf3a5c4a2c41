#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "engine/core/object.hpp"
#include "engine/core/sequence.hpp"

namespace pf {

struct OpInfo;

// Owns every live object, runs the hooks in the frame order and keeps the delayed calls and
// sequences. Templates are objects outside any scene.
class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene of the engine bound to this thread (engine/core/context.hpp).
  static Scene* Current() { return EngineContext::Current().scene; }
  // The context this scene was made in: its clock, screen, input, store and single instances.
  EngineContext& context() const { return *context_; }

  // The physics step in seconds, a setting of the scene: the engine runs fixed steps of it
  // (none while it is 0). The frame-rate meter sets the game's step at start-up.
  static constexpr float kDefaultPhysicsStep = 0.02f;
  float physicsStep() const { return physicsStep_; }
  void SetPhysicsStep(float seconds) { physicsStep_ = seconds; }

  // A new empty object, active, as a root or under `parent`.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Adds a tree built outside the scene (a loaded scene file) and activates it.
  GameObject* AddRoot(std::shared_ptr<GameObject> root, GameObject* parent = nullptr);
  // Deep copy of `original` (a template or a live object) placed at a world position,
  // unrotated, optionally under a parent. Links that point inside the copied tree are
  // re-pointed into the copy; links that point outside stay.
  GameObject* Instantiate(const GameObject& original, Vec3 position, GameObject* parent = nullptr);
  // Deep copy keeping the original's local transform.
  GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Deep copy outside any scene (for building templates).
  static std::shared_ptr<GameObject> CloneTree(const GameObject& original);

  // Removed at the end of the frame (or after `delay` seconds of game time).
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* c);
  // Destroys every object without the survive-scene-load flag at the end of the frame.
  void UnloadNonSurvivors();

  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  GameObject* Find(std::string_view path) const;  // "/"-separated from a root
  GameObject* FindWithTag(Tag tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(Tag tag) const;
  template <class T>
  T* FindObjectOfType() const {
    for (Component* c : live_)
      if (!c->destroyed_)
        if (auto* t = ComponentCast<T>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (Component* c : live_)
      if (!c->destroyed_)
        if (auto* t = ComponentCast<T>(c)) out.push_back(t);
    return out;
  }
  // The same objects without a list, for code that runs every frame. `fn` must not add or
  // remove components.
  template <class T, class F>
  void ForEachObjectOfType(F&& fn) const {
    for (Component* c : live_)
      if (!c->destroyed_)
        if (auto* t = ComponentCast<T>(c)) fn(t);
  }
  Component* FindComponentByTypeName(std::string_view typeName) const;
  // Every live component in creation order.
  const std::vector<Component*>& liveComponents() const { return live_; }

  // ---- frame steps (the engine calls these in order) ----
  void RunStarts();
  void RunFixedUpdates();  // before each physics step
  void RunUpdates();
  void RunScheduled();  // delayed calls, timed destruction, then sequences
  void RunLateUpdates();
  void RunGUI();
  void FlushDestroyed();
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();
  MainThreadQueue& mainThread() { return mainThread_; }

  // Runs `fn` as a hook of `c`: an exception is logged with the object and component and the
  // engine carries on.
  template <class F>
  static void Guard(Component* c, const char* hook, F&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      LogHookError(c, hook, e);
    }
  }
  static void LogHookError(const Component* c, const char* hook, const std::exception& e);

  // ---- scheduling, used through Component ----
  void ScheduleInvoke(Component* owner, std::string_view op, double delay, double rate);
  void CancelInvokes(Component* owner, std::string_view op = {});
  bool IsInvoking(const Component* owner, std::string_view op) const;
  void StartSequence(Component* owner, std::string name, Sequence seq);
  void StopSequences(Component* owner, std::string_view name = {});
  void Suspend(Component* owner);
  void Resume(Component* owner);
  size_t runningSequences(const Component* owner) const;

  // Called by GameObject on changes.
  void OnComponentAttached(Component* c);
  void Activate(std::vector<Component*>& enabling, std::vector<Component*>& disabling);

 private:
  friend class GameObject;
  friend class Component;
  struct Invocation {
    Component* owner;
    std::string name;
    const OpInfo* op;
    double due;
    double rate;  // < 0: once
    uint64_t order;
    bool dead = false;
  };
  struct Running {
    Component* owner;
    std::string name;
    Sequence::Handle handle;
    uint64_t order;
    bool dead = false;
  };
  struct TimedDestroy {
    std::weak_ptr<GameObject> obj;
    double due;
  };
  struct Suspension {
    Component* owner;
    double gameTime, realTime;
  };
  void removeRoot(GameObject* obj);
  void destroyNow(GameObject* obj);
  void forgetComponent(Component* c);
  bool resumeSequence(Running& r);  // false when it finished
  void sweepSequences();
  bool isSuspended(const Component* owner) const;

  EngineContext* context_;
  float physicsStep_ = kDefaultPhysicsStep;
  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<Component*> live_;
  // The live components whose type has Update / LateUpdate / OnGUI / FixedUpdate, in creation order.
  std::vector<Component*> updaters_, lateUpdaters_, guiUsers_, fixedUpdaters_;
  std::vector<Component*> startQueue_;
  std::vector<std::shared_ptr<GameObject>> pendingDestroy_;
  std::vector<std::shared_ptr<Component>> pendingComponentDestroy_;
  std::vector<TimedDestroy> timedDestroy_;
  std::vector<Invocation> invokes_;
  std::vector<Running> sequences_;
  std::vector<Suspension> suspended_;
  uint64_t order_ = 0;
  bool liveDirty_ = false;
  int resumingDepth_ = 0;
  MainThreadQueue mainThread_;
};

}  // namespace pf
