/*
 * Runs tweens inside a whole engine and checks where they leave positions, scales, colours and
 * play state. The fixture builds linear x moves with autoplay off, and their completion and rewind
 * bindings call named operations on a probe object, so the probe's counters tell how often a tween
 * ended in either direction. Time moves when seconds() pushes frames through the engine; a DO call
 * with no frame after it shows what that call changes at once. The easing curves are tested last
 * as plain functions, with no engine.
 */
#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"

using namespace pf;

namespace {

struct TweenProbe : Component {
  int completes = 0, rewinds = 0;
  void Completed() { ++completes; }
  void Rewound() { ++rewinds; }
};
// Bindings name an operation by text, so these names must match the strings passed to bind().
PF_REGISTER_COMPONENT(TweenProbe, [](auto& t) {
  t.op("Completed", &TweenProbe::Completed);
  t.op("Rewound", &TweenProbe::Rewound);
});

// Stands for any component with a registered colour (the sprite renderer).
struct Tinted : Component {
  Color color{1, 1, 1, 1};
};
// The tween code has no knowledge of this type, so a Color tween has to reach the field through
// this registration.
PF_REGISTER_COMPONENT(Tinted, [](auto& t) { t.field("color", &Tinted::color); });

// Frames of 1/8 s add up exactly, so timings compare without slack.
constexpr double kDt = 0.125;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    // The probe sits on its own object, so a tween's binding has to go through its target to reach
    // the counters.
    probe = scene.CreateObject("Probe")->AddComponent<TweenProbe>();
  }
  TweenAnimation* tween(GameObject* o, float from, float to, float duration = 1) {
    auto* t = o->AddComponent<TweenAnimation>();
    t->animationType = TweenType::LocalMove;
    t->fromVec = {from, 0, 0};
    t->toVec = {to, 0, 0};
    t->duration = duration;
    t->easeType = Ease::Linear;
    // Nothing moves until the test makes a DO call; the one test that wants autoplay turns it back
    // on.
    t->autoplay = false;
    t->onComplete.push_back(bind("Completed"));
    t->onRewind.push_back(bind("Rewound"));
    return t;
  }
  Binding bind(const char* op) {
    Binding b;
    b.target = probe->gameObject();
    b.op = op;
    return b;
  }
  // Advances by the nearest whole number of frames: 0.5 s is 0.5 / 0.125 = 4. Adding 0.5 before
  // the cast rounds instead of cutting off.
  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(s / kDt + 0.5); i < n; ++i) engine.Frame(kDt);
  }
  Engine engine;
  // A reference into engine, so it must stay declared after it: members are initialised in order
  // of declaration.
  Scene& scene = engine.scene();
  TweenProbe* probe = nullptr;
};

TEST_F(TweenTest, PlaysForwardThenBackwardsOverTheSameDuration) {
  auto* o = scene.CreateObject("Mover");
  auto* t = tween(o, 0, 10);
  t->autoplay = true;
  seconds(0.125);  // Start arms it; time runs from the next frame
  seconds(0.5);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 5);
  seconds(0.5);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 10);
  EXPECT_TRUE(t->isComplete());
  // A second beyond the end shows that a finished tween does not report completion again.
  seconds(1);
  EXPECT_EQ(probe->completes, 1);

  t->DOPlayBackwards();
  // Two frames back from the end leave 0.75 s of the 1 s, hence 7.5.
  seconds(0.25);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 7.5f);
  // Just 0.75 s is left to rewind; the surplus checks that it stops at 0 and reports once.
  seconds(1);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 0);
  EXPECT_FALSE(t->isPlaying());
  EXPECT_EQ(probe->rewinds, 1);
  EXPECT_EQ(probe->completes, 1);
}

TEST_F(TweenTest, CompletionRunsOncePerForwardCompletion) {
  auto* t = tween(scene.CreateObject("O"), 0, 1, 0.5f);
  t->DOPlayForward();
  seconds(1);
  EXPECT_EQ(probe->completes, 1);
  t->DOPlayForward();  // already complete: nothing to play
  seconds(1);
  EXPECT_EQ(probe->completes, 1);
  t->DORestart();
  seconds(0.25);
  t->DOPause();
  seconds(1);
  EXPECT_EQ(probe->completes, 1);  // paused half-way
  // Resumes from the 0.25 s already played, so another 0.25 s reaches the 0.5 s end.
  t->DOPlay();
  seconds(0.25);
  EXPECT_EQ(probe->completes, 2);
  // Yoyo loops complete once, at the end of the last loop, back at the start value.
  t->loops = 2;
  t->loopType = LoopType::Yoyo;
  t->DORestart();
  // One loop of 0.5 s has run: the value is at its far end, but the tween is not complete.
  seconds(0.5);
  EXPECT_FLOAT_EQ(t->gameObject()->transform.localPosition.x, 1);
  EXPECT_EQ(probe->completes, 2);
  seconds(0.5);
  EXPECT_FLOAT_EQ(t->gameObject()->transform.localPosition.x, 0);
  EXPECT_EQ(probe->completes, 3);
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndWaitsItsDelay) {
  auto* o = scene.CreateObject("O");
  auto* t = tween(o, 2, 4);
  t->delay = 0.5f;
  t->DOPlayForward();
  seconds(0.25);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 0);  // still waiting, untouched
  // One second in all, less the 0.5 s delay, is half the duration: 2 + 0.5 × 2 = 3.
  seconds(0.75);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 3);
  t->DORestart();
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 2);  // from-state at once
  // The restart also starts the delay afresh, and these four frames just use it up.
  seconds(0.5);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 2);
  seconds(0.5);
  EXPECT_FLOAT_EQ(o->transform.localPosition.x, 3);
}

TEST_F(TweenTest, IdsSelectTweensOnTheObjectOrEverywhere) {
  auto* a = scene.CreateObject("A");
  auto* sweep = tween(a, 0, 1);
  sweep->id = "10";
  auto* reveal = tween(a, 0, 1);
  reveal->id = "0";
  auto* other = tween(scene.CreateObject("B"), 0, 1);
  other->id = "10";
  // On() lists tweens in the order they were added, which this comparison relies on.
  ASSERT_EQ(TweenAnimation::On(a), (std::vector<TweenAnimation*>{sweep, reveal}));

  // No frame runs in this test, so every play state checked here must change within the call
  // itself.
  reveal->DORestartById("10");  // any tween of A may be asked
  EXPECT_TRUE(sweep->isPlaying());
  EXPECT_FALSE(reveal->isPlaying());
  EXPECT_FALSE(other->isPlaying());
  ASSERT_TRUE(sweep->CallOperation("DOPlayById", 0));  // bindings pass numeric ids
  EXPECT_TRUE(reveal->isPlaying());
  TweenAnimation::DOPauseAllById("10");
  EXPECT_FALSE(sweep->isPlaying());
  TweenAnimation::DORestartAllById("10");
  EXPECT_TRUE(sweep->isPlaying());
  EXPECT_TRUE(other->isPlaying());
  TweenAnimation::DOPlayBackwardsAllById("10");
  EXPECT_TRUE(sweep->isBackwards());
  EXPECT_TRUE(other->isBackwards());
  // Shares an object with sweep but has another id, so the call for "10" passes it by.
  EXPECT_FALSE(reveal->isBackwards());
}

TEST_F(TweenTest, IgnoreTimeScaleRunsThroughAPause) {
  auto* scaled = tween(scene.CreateObject("S"), 0, 1);
  auto* real = tween(scene.CreateObject("R"), 0, 1);
  real->ignoreTimeScale = true;
  scaled->DOPlayForward();
  real->DOPlayForward();
  // The frames still bring 0.125 s each; the zero scale holds back the tween that follows scaled
  // time.
  Time::timeScale = 0;
  seconds(0.5);
  EXPECT_FLOAT_EQ(scaled->elapsed(), 0);
  EXPECT_FLOAT_EQ(real->elapsed(), 0.5f);
  Time::timeScale = 1;
  seconds(0.25);
  EXPECT_FLOAT_EQ(scaled->elapsed(), 0.25f);
}

TEST_F(TweenTest, KeepsTimeWhileItsObjectIsInactive) {
  // A panel hides and plays backwards in the same step; shown again later, it is back at the start.
  auto* panel = scene.CreateObject("Panel");
  auto* t = tween(panel, -100, 0, 0.5f);
  t->DOPlayForward();
  seconds(1);
  t->DOPlayBackwards();
  panel->SetActive(false);
  seconds(2);
  panel->SetActive(true);
  // Read with no frame since the panel came back, so the missed 0.5 s must be made up by the time
  // SetActive returns.
  EXPECT_FLOAT_EQ(panel->transform.localPosition.x, -100);
  EXPECT_EQ(probe->rewinds, 1);
}

TEST_F(TweenTest, AppliesToUiRectsScaleRotationAndColours) {
  auto* o = scene.CreateObject("Ui");
  auto* rt = o->AddComponent<ui::RectTransform>();
  auto* img = o->AddComponent<ui::Image>();
  auto* tinted = scene.CreateObject("Sprite")->AddComponent<Tinted>();

  tween(o, 0, 200);  // bound to the probe, unlike the others
  auto* scale = o->AddComponent<TweenAnimation>();
  scale->animationType = TweenType::Scale;
  scale->toVec = {2, 2, 1};
  auto* fade = o->AddComponent<TweenAnimation>();
  fade->animationType = TweenType::Fade;
  fade->fromFloat = 1;
  fade->toFloat = 0;
  auto* color = o->AddComponent<TweenAnimation>();
  color->animationType = TweenType::Color;
  color->target = tinted->gameObject();
  color->fromColor = {1, 1, 1, 1};
  color->toColor = {1, 0, 0, 1};
  for (auto* t : {scale, fade, color}) {
    t->easeType = Ease::Linear;
    t->autoplay = false;
  }
  // Jumps to the end values without a frame, so the from values left at their defaults do not
  // matter.
  for (auto* t : TweenAnimation::On(o)) t->DOComplete();
  EXPECT_EQ(rt->anchoredPosition, (Vec2{200, 0}));  // UI objects move by their anchored position
  EXPECT_EQ(o->transform.localPosition, (Vec3{0, 0, 0}));
  EXPECT_EQ(o->transform.localScale, (Vec3{2, 2, 1}));
  EXPECT_FLOAT_EQ(img->color.a, 0);
  EXPECT_EQ(tinted->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(probe->completes, 1);  // only `move` is bound
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by its name table, so a curve listed there is covered without a change here;
  // the values must run from 0 without gaps.
  for (int i = 0; i < EnumNames<Ease>::count; ++i) {
    auto e = static_cast<Ease>(i);
    EXPECT_EQ(Evaluate(e, 0), 0) << EnumNames<Ease>::names[i];
    EXPECT_EQ(Evaluate(e, 1), 1) << EnumNames<Ease>::names[i];
    EXPECT_EQ(Evaluate(e, -1), 0) << EnumNames<Ease>::names[i];  // clamped outside the range
    EXPECT_EQ(Evaluate(e, 2), 1) << EnumNames<Ease>::names[i];
  }
  struct Mid {
    Ease e;
    float t, want;
  };
  // Worked by hand: InQuad gives 0.5² = 0.25 and OutQuad its mirror, 1 − 0.25 = 0.75. The in-out
  // curves cross the middle at one half.
  const Mid mids[] = {{Ease::Linear, 0.3f, 0.3f},     {Ease::InQuad, 0.5f, 0.25f},
                      {Ease::OutQuad, 0.5f, 0.75f},   {Ease::InOutCubic, 0.5f, 0.5f},
                      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBack, 0.5f, 0.5f}};
  for (const auto& m : mids) EXPECT_NEAR(Evaluate(m.e, m.t), m.want, 1e-5) << static_cast<int>(m.e);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);  // overshoots before settling
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
}

}  // namespace
