#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "engine/core/math.hpp"

namespace pf {

class Scene;
class PhysicsSystem;
namespace ui {
class UiSystem;
}
class PrefsStore;

// The clock of one game.
struct TimeState {
  float deltaTime = 0;          // scaled frame time
  float unscaledDeltaTime = 0;  // real frame time (capped)
  float time = 0;               // scaled game time since start
  float unscaledTime = 0;       // real time since start
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  int64_t frameCount = 0;
  double timeD = 0, unscaledTimeD = 0;  // double accumulators, no drift
  // The game's own frame clock (see Time::kGameFrame): the frames the pieces that move per
  // frame are to show, what this frame added to them, and how far into the next one the game
  // time is (0 on the clock's grid). During FixedUpdate `gameFrame` is the frames that step
  // follows when the game runs at its own frame rate.
  int64_t gameFrame = 0;
  int gameFrameSteps = 0;
  double gameFramePart = 0;
  // The accumulator of physics steps as it runs at the game's own frame rate, and the clock
  // frames it has begun: which of those frames each physics step falls in.
  double gameFrameAccumulator = 0;
  int64_t gameFramesBegun = 0;
};

// The drawable area and display wishes of one game (see engine/render/screen.hpp).
struct ScreenState {
  int width = 540;
  int height = 960;
  int viewportX = 0, viewportY = 0;
  float windowScale = 1;
  int sleepTimeout = -2;
  bool fullScreen = false;
  int targetFrameRate = -1;
};

// The pointer and keys of one game (see engine/input/input.hpp for the batch rules).
struct InputState {
  static constexpr int kKeys = 3;  // KeyCode::Count
  Vec2 pos{};
  bool held = false, down = false, up = false, consumed = false;
  bool keys[kKeys] = {};
  long long fedFrame = 0;    // frame count when the batch's first edge came in
  bool claimed = false;      // a frame has read the batch
  long long claimFrame = 0;  // which one
};

// The store the game's progress goes to, and the bookkeeping of its writes.
struct PrefsState {
  std::shared_ptr<PrefsStore> store;  // made on first use: a store in memory
  int transactions = 0;
  bool toldCannotSave = false;
};

// Everything one running game treats as "the" clock, pointer, screen, store, scene and
// single instances. An `Engine` owns one and binds it to the thread that builds and runs it,
// so two games on two threads share nothing of it. The familiar names (`Time::deltaTime`,
// `Input::GetMouseButtonDown`, `Screen::width`, `PlayerPrefs`, `GameManager::Instance`) read
// the context bound to the calling thread; code that runs outside any engine (a bare scene in
// a test, a tool before its game starts) uses the thread's own default context.
class EngineContext {
 public:
  TimeState time;
  ScreenState screen;
  InputState input;
  PrefsState prefs;
  Scene* scene = nullptr;
  PhysicsSystem* physics = nullptr;
  ui::UiSystem* uiSystem = nullptr;

  EngineContext() = default;
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // The context bound to this thread.
  static EngineContext& Current() {
    EngineContext* c = bound_;
    return c ? *c : Default();
  }

  // The single instance of T in this context (null when none has claimed it).
  template <class T>
  T* instance() const {
    return static_cast<T*>(instances_[InstanceId<T>()]);
  }
  template <class T>
  void setInstance(T* p) {
    instances_[InstanceId<T>()] = p;
  }

  // State of a layer this header does not know, one T per context, made on first use:
  //  - `own<T>()` is the game's own (a piece's flags): a new context starts without it, as a
  //    fresh program would;
  //  - `shared<T>()` is the plumbing a game is run through (the log's sinks, the trace sink,
  //    the toast queue, the loaded sprites): a new context shares the one of the context it is
  //    made from, so the games one after another on a thread share it as they share the store,
  //    and two threads never do (each thread's first context starts its own).
  // Only the thread the context is bound to may call these.
  template <class T>
  T& own() {
    return slot<T>(own_, SlotId<T, OwnSlots>());
  }
  template <class T>
  T& shared() {
    return slot<T>(shared_, SlotId<T, SharedSlots>());
  }

  // Takes the clock, pointer, screen, store and shared plumbing over from `other` (what a new
  // game starts from, and what it hands back when it ends).
  void CopySettingsFrom(const EngineContext& other) {
    time = other.time;
    screen = other.screen;
    input = other.input;
    prefs = other.prefs;
    shared_ = other.shared_;
  }

  // Drops this context's own and shared state (what a thread's context does at the thread's
  // end). State made again while it goes (a destructor that logs) goes too.
  void Release() {
    for (auto* slots : {&own_, &shared_})
      for (;;) {
        Slots gone;
        gone.swap(*slots);
        bool any = false;
        for (auto& p : gone) any = any || p != nullptr;
        if (!any) break;
        for (size_t i = gone.size(); i-- > 0;) gone[i].reset();  // the newest first
      }
  }

  // Binds a context to the calling thread for the scope (restores the one before).
  class Binding {
   public:
    explicit Binding(EngineContext& c) : before_(bound_) { bound_ = &c; }
    ~Binding() { bound_ = before_; }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

   private:
    EngineContext* before_;
  };

  // For the engine: a context bound from its creation until its end (see engine.cpp).
  static EngineContext* Bound() { return bound_; }
  static void Bind(EngineContext* c) { bound_ = c; }

 private:
  static constexpr size_t kMaxInstances = 16;
  static inline std::atomic<size_t> nextInstanceId_{0};
  template <class T>
  static size_t InstanceId() {
    static const size_t id = [] {
      size_t i = nextInstanceId_++;
      if (i >= kMaxInstances) throw std::logic_error("EngineContext: too many single-instance types");
      return i;
    }();
    return id;
  }
  static constexpr size_t kMaxSlots = 32;
  using Slots = std::array<std::shared_ptr<void>, kMaxSlots>;
  struct OwnSlots;
  struct SharedSlots;
  template <class Kind>
  static inline std::atomic<size_t> nextSlot_{0};
  template <class T, class Kind>
  static size_t SlotId() {
    static const size_t id = [] {
      size_t i = nextSlot_<Kind>++;
      if (i >= kMaxSlots) throw std::logic_error("EngineContext: too many kinds of per-game state");
      return i;
    }();
    return id;
  }
  template <class T>
  static T& slot(Slots& slots, size_t id) {
    auto& p = slots[id];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }
  // The calling thread's own context, for code outside any engine. Another thread's goes at
  // that thread's end; the main thread's stays to the end of the process, since static
  // objects' destructors may still log or trace through it.
  static EngineContext& Default();
  static inline thread_local EngineContext* bound_ = nullptr;
  std::array<void*, kMaxInstances> instances_{};
  Slots own_, shared_;
};

// A name for one value of the bound context, used like the plain variable it stands for
// (`Time::timeScale = 0`, `Screen::width * 2`). Not copyable, so that `auto t = Time::time`
// does not compile into a live view: write `float t = Time::time`. `Where::ref()` finds the
// value in the bound context.
template <class Where>
class ContextVar {
 public:
  using T = typename Where::T;
  constexpr ContextVar() = default;
  ContextVar(const ContextVar&) = delete;
  ContextVar& operator=(const ContextVar&) = delete;

  static T& ref() { return Where::ref(); }
  operator T() const { return ref(); }
  T get() const { return ref(); }
  T* operator->() const { return &ref(); }
  const ContextVar& operator=(T v) const {
    ref() = v;
    return *this;
  }
  const ContextVar& operator+=(T v) const {
    ref() += v;
    return *this;
  }
  const ContextVar& operator-=(T v) const {
    ref() -= v;
    return *this;
  }
};

namespace context_detail {
template <class S, class M>
S ClassOf(M S::*);
template <auto Part, auto Field>
struct InContext {
  using T = std::remove_cvref_t<decltype(std::declval<EngineContext&>().*Part.*Field)>;
  static T& ref() { return EngineContext::Current().*Part.*Field; }
};
template <auto Field, bool Shared>
struct InSlot {
  using S = decltype(ClassOf(Field));
  using T = std::remove_cvref_t<decltype(std::declval<S&>().*Field)>;
  static T& ref() {
    auto& c = EngineContext::Current();
    return (Shared ? c.shared<S>() : c.own<S>()).*Field;
  }
};
}  // namespace context_detail

// A field of the bound context (`ContextValue<&EngineContext::time, &TimeState::time>`).
template <auto Part, auto Field>
using ContextValue = ContextVar<context_detail::InContext<Part, Field>>;
// A field of the bound game's own state (`PerGame<&KestrunFlags::LevelFailed>`).
template <auto Field>
using PerGame = ContextVar<context_detail::InSlot<Field, false>>;
// A field of the plumbing shared along the bound context's line (`Inherited<&Hook::fn>`).
template <auto Field>
using Inherited = ContextVar<context_detail::InSlot<Field, true>>;

// A read-only name for a value of the bound context.
template <class T, T (*Read)()>
class ContextReading {
 public:
  constexpr ContextReading() = default;
  ContextReading(const ContextReading&) = delete;
  ContextReading& operator=(const ContextReading&) = delete;
  operator T() const { return Read(); }
  T get() const { return Read(); }
};

// The single instance of T in the bound context, used like the pointer it stands for
// (`GameManager::Instance->Home()`, `if (!AudioManager::Instance)`).
template <class T>
class InstanceSlot {
 public:
  constexpr InstanceSlot() = default;
  InstanceSlot(const InstanceSlot&) = delete;
  InstanceSlot& operator=(const InstanceSlot&) = delete;

  T* get() const { return EngineContext::Current().instance<T>(); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
  const InstanceSlot& operator=(T* p) const {
    EngineContext::Current().setInstance<T>(p);
    return *this;
  }
};

}  // namespace pf
