#pragma once
#include <string>
#include <vector>

#include "engine/core/binding.hpp"
#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"

namespace pf {

enum class TweenType { Move, LocalMove, Scale, Rotate, Fade, Color };
enum class Ease {
  Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
enum class LoopType { Restart, Yoyo };

// The eased fraction of t in 0..1; 0 and 1 map to themselves, Back and Elastic overshoot between.
float Evaluate(Ease ease, float t);

// An animation placed on an object in content: moves, scales, rotates, fades or tints its
// target from one value to another, played forwards or backwards, restarted, or driven by id.
//
// The play head keeps running on the game clock while the object is inactive (it catches up
// when the object is active again), so a panel that plays backwards as it hides is back at
// its start pose when shown next.
class TweenAnimation : public Component {
 public:
  TweenType animationType = TweenType::Move;
  Link<GameObject> target;  // empty: this object
  Vec3 fromVec{0, 0, 0}, toVec{0, 0, 0};  // Move, LocalMove (UI: anchored position), Scale
  float fromFloat = 0, toFloat = 1;       // Fade (alpha), Rotate (degrees)
  Color fromColor{1, 1, 1, 1}, toColor{1, 1, 1, 1};
  float duration = 1;
  float delay = 0;  // before the first forward play and after each restart
  Ease easeType = Ease::OutQuad;
  int loops = 0;  // 0 or 1: once; n: n times; -1: forever
  LoopType loopType = LoopType::Restart;
  std::string id;
  bool autoplay = true;
  bool ignoreTimeScale = false;  // runs on real time, through pauses
  std::vector<Binding> onComplete;  // once per completed forward play
  std::vector<Binding> onRewind;    // once per backward play that reaches the start

  void Start() override;
  void OnEnable() override;
  void Update() override;

  // ---- control (operations of the same names) ----
  void DOPlay();           // resumes in the current direction
  void DOPlayForward();
  void DOPlayBackwards();
  void DORestart();        // from the start, delay included, forwards
  void DORewind();         // to the start pose, paused
  void DOComplete();       // to the end pose, completion bindings run
  void DOPause();

  // The tweens on this tween's object with the given id.
  void DOPlayById(const std::string& id);
  void DOPlayForwardById(const std::string& id);
  void DOPlayBackwardsById(const std::string& id);
  void DORestartById(const std::string& id);
  void DOPauseById(const std::string& id);
  // The same with a numeric id, for bindings (which pass one integer).
  void DOPlayById(int id);
  void DOPlayForwardById(int id);
  void DOPlayBackwardsById(int id);
  void DORestartById(int id);
  void DOPauseById(int id);
  // Every tween of the scene with the given id.
  static void DOPlayAllById(const std::string& id);
  static void DOPlayForwardAllById(const std::string& id);
  static void DOPlayBackwardsAllById(const std::string& id);
  static void DORestartAllById(const std::string& id);
  static void DOPauseAllById(const std::string& id);

  // All tween components on one object, in order.
  static std::vector<TweenAnimation*> On(const GameObject* obj);

  // ---- state ----
  bool isPlaying() const { return playing_; }
  bool isBackwards() const { return backwards_; }
  bool isComplete() const;
  float elapsed() const { return static_cast<float>(head_); }  // play head, seconds (loops included)
  float totalDuration() const;  // duration × loops; negative when forever
  // Writes the value for the current play head into the target.
  void Apply();

 private:
  void tick();
  double now() const;
  void setHead(double h);
  void runBindings(const std::vector<Binding>& calls, const char* what);
  double head_ = 0;          // position on the timeline
  double delayLeft_ = -1;    // < 0: not armed yet (armed at the first forward play)
  double lastTick_ = 0;
  bool playing_ = false;
  bool backwards_ = false;
  bool clockSet_ = false;
  bool warnedNoColor_ = false;
};

template <>
struct EnumNames<TweenType> {
  static constexpr const char* const names_[] = {"Move", "LocalMove", "Scale", "Rotate", "Fade", "Color"};
  static constexpr const char* const* names = names_;
  static constexpr int count = 6;
};
template <>
struct EnumNames<Ease> {
  static constexpr const char* const names_[] = {
      "Linear",   "InQuad",    "OutQuad",    "InOutQuad",    "InCubic",  "OutCubic",
      "InOutCubic", "InBack",  "OutBack",    "InOutBack",    "InElastic", "OutElastic",
      "InOutElastic", "InBounce", "OutBounce", "InOutBounce"};
  static constexpr const char* const* names = names_;
  static constexpr int count = 16;
};
template <>
struct EnumNames<LoopType> {
  static constexpr const char* const names_[] = {"Restart", "Yoyo"};
  static constexpr const char* const* names = names_;
  static constexpr int count = 2;
};

}  // namespace pf
