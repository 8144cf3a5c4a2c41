/*
 * Animates one property of an object between two values along an easing curve. The play head
 * counts seconds across all loops, without the delay. Update and the playback commands first call
 * tick(), which advances the head by the clock time passed since the last tick; Apply() then turns
 * the head into a loop, an eased fraction and a written value. Reaching either end stops playback
 * before the bindings run, and the ById commands fan out to the tweens with a matching id.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/ui.hpp"

namespace pf {

namespace {

// Four parabolas with the same curvature, each shifted and raised so that they meet at height 1.
// For t = 0.5 the second applies: t becomes about -0.0455 and the result is about 0.766.
float outBounce(float t) {
  constexpr float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Below this a duration counts as one instant step, so a zero duration completes cleanly.
constexpr float kMinDuration = 1e-4f;

// Writes a field of a component through its registered schema (a SpriteRenderer's colour,
// without this folder depending on the renderer).
struct FieldWrite : LoadContext {
  std::string name = "tween";
  const std::string& file() const override { return name; }
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {
    fail("object references cannot be written here");
  }
};

bool isColorJson(const json& j) {
  if (!j.is_array() || j.size() != 4) return false;
  for (auto& v : j)
    if (!v.is_number()) return false;
  return true;
}

// The colour of the first component on `g` that has one: Image, Text, then any registered
// `color` field. Returns false when there is none.
bool withColor(GameObject* g, const std::function<Color(Color)>& change) {
  if (auto* im = g->GetComponent<ui::Image>()) {
    im->color = change(im->color);
    return true;
  }
  if (auto* tx = g->GetComponent<ui::Text>()) {
    tx->color = change(tx->color);
    return true;
  }
  // A component whose "color" does not dump as four numbers is skipped, and the search goes on to
  // the next one.
  for (auto& c : g->components()) {
    const FieldInfo* f = c->type().findField("color");
    if (!f) continue;
    json cur = f->dump(*c);
    if (!isColorJson(cur)) continue;
    Color old{cur[0].get<float>(), cur[1].get<float>(), cur[2].get<float>(), cur[3].get<float>()};
    Color n = change(old);
    FieldWrite ctx;
    f->load(*c, json::array({n.r, n.g, n.b, n.a}), ctx);
    return true;
  }
  return false;
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// Maps linear progress to eased progress. Back and elastic curves leave the range 0 to 1 on the
// way: OutBack at 0.5 gives about 1.088, so callers must accept overshoot.
float Evaluate(Ease ease, float t) {
  using std::pow;
  using std::sin;
  // Pins both ends exactly; the InElastic formula, for one, does not give precisely 0 at t = 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  constexpr float c4 = 2 * pi / 3, c5 = 2 * pi / 4.5f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * pow(t - 1, 3.0f) + c1 * pow(t - 1, 2.0f);
    case Ease::InOutBack:
      return t < 0.5f ? (pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -pow(2.0f, 10 * t - 10) * sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic: return pow(2.0f, -10 * t) * sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(pow(2.0f, 20 * t - 10) * sin((20 * t - 11.125f) * c5)) / 2
                      : (pow(2.0f, -20 * t + 10) * sin((20 * t - 11.125f) * c5)) / 2 + 1;
    // The in-bounce is the out-bounce turned around in both time and value; InOutBounce squeezes
    // one of each into half the range.
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  return t;
}

// Length of all loops together in seconds, without the delay, or -1 when it repeats forever. A
// loop count of 0 plays once; duration 2 with 3 loops gives 6.
float TweenAnimation::totalDuration() const {
  if (loops < 0) return -1;
  return std::max(duration, kMinDuration) * static_cast<float>(std::max(loops, 1));
}

bool TweenAnimation::isComplete() const {
  float total = totalDuration();
  return total >= 0 && head_ >= total;
}

double TweenAnimation::now() const { return ignoreTimeScale ? Time::unscaledTimeD : Time::timeD; }

void TweenAnimation::Start() {
  tick();
  if (autoplay) DOPlayForward();
}

void TweenAnimation::OnEnable() { tick(); }

void TweenAnimation::Update() { tick(); }

// Brings the play head up to the clock. Commands call it first so that time spent while the
// object was inactive, or earlier in this frame, is not lost.
void TweenAnimation::tick() {
  double t = now();
  // The first call only sets the reference time, so dt is 0 and the run time before this tween
  // existed is not played.
  if (!clockSet_) {
    lastTick_ = t;
    clockSet_ = true;
  }
  double dt = t - lastTick_;
  // Moved forward even while paused, so that paused time is dropped instead of being played in one
  // jump on resume.
  lastTick_ = t;
  if (!playing_ || dt < 0) return;
  if (backwards_) {
    if (dt == 0) return;
    double h = head_ - dt;
    if (h <= 0) {
      head_ = 0;
      // Cleared before the bindings run, so that a binding which starts the tween again is not
      // overruled afterwards. The same order holds at the forward end.
      playing_ = false;
      Apply();
      runBindings(onRewind, "onRewind");
      return;
    }
    head_ = h;
    Apply();
    return;
  }
  // The delay is spent in forward play only, and what is left of the step moves the head: 0.3 s of
  // delay and a 0.5 s step advance it by 0.2 s.
  if (delayLeft_ > 0) {
    double used = std::min(dt, delayLeft_);
    delayLeft_ -= used;
    dt -= used;
    if (delayLeft_ > 0) return;
  }
  double total = totalDuration();
  // Clamps the head to the exact end, however long the step was. An endless tween has a total of
  // -1 and never enters here.
  if (total >= 0 && head_ + dt >= total) {
    head_ = total;
    playing_ = false;
    Apply();
    runBindings(onComplete, "onComplete");
    return;
  }
  head_ += dt;
  Apply();
}

void TweenAnimation::runBindings(const std::vector<Binding>& calls, const char* what) {
  auto keep = sharedSelf();  // a binding may destroy this tween
  // Iterates over a copy, since a binding may change the list it was called from.
  std::vector<Binding> copy = calls;
  for (auto& b : copy) Scene::Guard(this, what, [&] { b.Invoke(); });
}

// Writes the value for the current head without moving it, so commands can call it after setting
// the head directly.
void TweenAnimation::Apply() {
  GameObject* g = target ? target.get() : gameObject();
  if (!g) return;
  float dur = std::max(duration, kMinDuration);
  double total = totalDuration();
  double h = head_;
  double k, local;
  // At the very end, dividing would start one loop too many. With duration 2 and 3 loops, head 6
  // is held as loop 2 at local time 2, so the final value is the end of the last loop.
  if (total >= 0 && h >= total) {
    k = std::max(loops, 1) - 1;
    local = dur;
  } else {
    // Inside the run, head 5 with duration 2 is loop 2 at local time 1.
    k = std::floor(h / dur);
    local = h - k * dur;
  }
  // Odd loops run back: with duration 2, head 2.5 is loop 1 at 0.5, mirrored to 1.5. An even
  // number of yoyo loops therefore finishes on the start value.
  if (loopType == LoopType::Yoyo && static_cast<long long>(k) % 2 == 1) local = dur - local;
  float f = Evaluate(easeType, static_cast<float>(local / dur));
  Vec3 v = fromVec + (toVec - fromVec) * f;
  float x = lerp(fromFloat, toFloat, f);
  switch (animationType) {
    case TweenType::Move:
    case TweenType::LocalMove:
      // On an object with a RectTransform both move types set the anchored position, and z is
      // ignored.
      if (auto* rt = g->GetComponent<ui::RectTransform>()) rt->anchoredPosition = v.xy();
      else if (animationType == TweenType::Move) g->transform.setPosition(v);
      else g->transform.localPosition = v;
      break;
    case TweenType::Scale: g->transform.localScale = v; break;
    case TweenType::Rotate: g->transform.localRotation = x; break;
    case TweenType::Fade:
    case TweenType::Color: {
      // Clamped because overshooting curves would push channels outside 0 to 1.
      Color c{Clamp01(lerp(fromColor.r, toColor.r, f)), Clamp01(lerp(fromColor.g, toColor.g, f)),
              Clamp01(lerp(fromColor.b, toColor.b, f)), Clamp01(lerp(fromColor.a, toColor.a, f))};
      bool fade = animationType == TweenType::Fade;
      float a = Clamp01(x);
      if (!withColor(g, [&](Color old) {
            // A fade takes its alpha from the float pair and keeps the object's own red, green and
            // blue; a colour tween replaces all four.
            if (fade) old.a = a;
            else old = c;
            return old;
          })) {
        if (!warnedNoColor_) Log::Warning("tween on '" + gameObject()->path() + "': '" + g->path() +
                                          "' has nothing with a colour to " + (fade ? "fade" : "tint"));
        warnedNoColor_ = true;
      }
      break;
    }
  }
}

// Resumes in the current direction. A negative delayLeft_ means the delay has not begun, so it is
// armed here; a partly spent delay carries on from where it was.
void TweenAnimation::DOPlay() {
  tick();
  if (!backwards_ && delayLeft_ < 0) delayLeft_ = delay;
  playing_ = backwards_ ? head_ > 0 : !isComplete();
}

void TweenAnimation::DOPlayForward() {
  tick();
  if (delayLeft_ < 0) delayLeft_ = delay;
  // The head stays where it is, so a tween turned around midway continues from its present value.
  backwards_ = false;
  playing_ = !isComplete();
}

void TweenAnimation::DOPlayBackwards() {
  tick();
  backwards_ = true;
  // At head 0 there is nothing to play back, so onRewind does not run.
  playing_ = head_ > 0;
}

void TweenAnimation::DORestart() {
  tick();
  head_ = 0;
  // The full delay is waited again, and the Apply below shows the start value meanwhile.
  delayLeft_ = delay;
  backwards_ = false;
  playing_ = true;
  Apply();
}

void TweenAnimation::DORewind() {
  tick();
  head_ = 0;
  // Marks the delay as not begun, so the next forward play waits for it again. Unlike playing
  // backwards to the start, this does not run onRewind.
  delayLeft_ = -1;
  backwards_ = false;
  playing_ = false;
  Apply();
}

void TweenAnimation::DOComplete() {
  tick();
  // An endless tween has no end to jump to. The completion test also covers a tween that tick()
  // has just finished, so onComplete does not run twice.
  if (loops < 0 || isComplete()) return;
  head_ = totalDuration();
  playing_ = false;
  backwards_ = false;
  Apply();
  runBindings(onComplete, "onComplete");
}

void TweenAnimation::DOPause() {
  tick();
  playing_ = false;
}

std::vector<TweenAnimation*> TweenAnimation::On(const GameObject* obj) {
  std::vector<TweenAnimation*> out;
  if (!obj) return out;
  for (auto& c : obj->components())
    if (auto* t = dynamic_cast<TweenAnimation*>(c.get())) out.push_back(t);
  return out;
}

namespace {
// Runs fn on the tweens whose id equals the given one; several may share an id. All references are
// taken before the first call.
template <class F>
void forEachWithId(std::vector<TweenAnimation*> tweens, const std::string& id, F&& fn) {
  // Keep them alive: a completion binding run by one may destroy another.
  std::vector<std::shared_ptr<Component>> keep;
  for (auto* t : tweens) keep.push_back(t->sharedSelf());
  for (auto* t : tweens)
    if (t->id == id) fn(*t);
}
std::vector<TweenAnimation*> allTweens() {
  if (Scene* s = Scene::Current()) return s->FindObjectsOfType<TweenAnimation>();
  return {};
}
}  // namespace

// These search the object that holds this component, not its target; the All variants below search
// the current scene and do nothing without one.
void TweenAnimation::DOPlayById(const std::string& i) { forEachWithId(On(gameObject()), i, [](auto& t) { t.DOPlay(); }); }
void TweenAnimation::DOPlayForwardById(const std::string& i) { forEachWithId(On(gameObject()), i, [](auto& t) { t.DOPlayForward(); }); }
void TweenAnimation::DOPlayBackwardsById(const std::string& i) { forEachWithId(On(gameObject()), i, [](auto& t) { t.DOPlayBackwards(); }); }
void TweenAnimation::DORestartById(const std::string& i) { forEachWithId(On(gameObject()), i, [](auto& t) { t.DORestart(); }); }
void TweenAnimation::DOPauseById(const std::string& i) { forEachWithId(On(gameObject()), i, [](auto& t) { t.DOPause(); }); }
void TweenAnimation::DOPlayAllById(const std::string& i) { forEachWithId(allTweens(), i, [](auto& t) { t.DOPlay(); }); }
void TweenAnimation::DOPlayForwardAllById(const std::string& i) { forEachWithId(allTweens(), i, [](auto& t) { t.DOPlayForward(); }); }
void TweenAnimation::DOPlayBackwardsAllById(const std::string& i) { forEachWithId(allTweens(), i, [](auto& t) { t.DOPlayBackwards(); }); }
void TweenAnimation::DORestartAllById(const std::string& i) { forEachWithId(allTweens(), i, [](auto& t) { t.DORestart(); }); }
void TweenAnimation::DOPauseAllById(const std::string& i) { forEachWithId(allTweens(), i, [](auto& t) { t.DOPause(); }); }

// Ids are compared as text, so 10 matches "10" but not "010".
void TweenAnimation::DOPlayById(int i) { DOPlayById(std::to_string(i)); }
void TweenAnimation::DOPlayForwardById(int i) { DOPlayForwardById(std::to_string(i)); }
void TweenAnimation::DOPlayBackwardsById(int i) { DOPlayBackwardsById(std::to_string(i)); }
void TweenAnimation::DORestartById(int i) { DORestartById(std::to_string(i)); }
void TweenAnimation::DOPauseById(int i) { DOPauseById(std::to_string(i)); }

PF_REGISTER_COMPONENT(TweenAnimation, [](auto& t) {
  using T = TweenAnimation;
  t.field("animationType", &T::animationType);
  t.field("target", &T::target);
  t.field("fromVec", &T::fromVec);
  t.field("toVec", &T::toVec);
  t.field("fromFloat", &T::fromFloat);
  t.field("toFloat", &T::toFloat);
  t.field("fromColor", &T::fromColor);
  t.field("toColor", &T::toColor);
  t.field("duration", &T::duration);
  t.field("delay", &T::delay);
  t.field("easeType", &T::easeType);
  t.field("loops", &T::loops);
  t.field("loopType", &T::loopType);
  t.field("id", &T::id);
  t.field("autoplay", &T::autoplay);
  t.field("ignoreTimeScale", &T::ignoreTimeScale);
  t.field("onComplete", &T::onComplete);
  t.field("onRewind", &T::onRewind);
  t.op("DOPlay", &T::DOPlay);
  t.op("DOPlayForward", &T::DOPlayForward);
  t.op("DOPlayBackwards", &T::DOPlayBackwards);
  t.op("DORestart", &T::DORestart);
  t.op("DORewind", &T::DORewind);
  t.op("DOComplete", &T::DOComplete);
  t.op("DOPause", &T::DOPause);
  // Ids in content are numbers ("10", "0"), so bindings pass them as the integer argument.
  t.op("DOPlayById", static_cast<void (T::*)(int)>(&T::DOPlayById));
  t.op("DOPlayForwardById", static_cast<void (T::*)(int)>(&T::DOPlayForwardById));
  t.op("DOPlayBackwardsById", static_cast<void (T::*)(int)>(&T::DOPlayBackwardsById));
  t.op("DORestartById", static_cast<void (T::*)(int)>(&T::DORestartById));
  t.op("DOPauseById", static_cast<void (T::*)(int)>(&T::DOPauseById));
  // A zero duration passes, since playback raises it to the minimum, and 0 loops passes and plays
  // once.
  t.validate([](const T& x, LoadContext& ctx) {
    if (x.duration < 0) ctx.fail("duration must not be negative");
    if (x.delay < 0) ctx.fail("delay must not be negative");
    if (x.loops < -1) ctx.fail("loops must be -1 (forever), 0 or a count");
  });
});

}  // namespace pf
