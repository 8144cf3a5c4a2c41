// The frame-rate meter and the screenshot key, in a bare scene.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/ui/gui.hpp"
#include "services/quality_settings_adjuster.hpp"
#include "services/screenshot.hpp"

using namespace pf;

namespace {

// The screen size, target frame rate, key state and screenshot settings are static and outlive the
// engine, so the constructor drops leftover keys and requests and the destructor puts the defaults
// back for the next test.
class DeviceTest : public ::testing::Test {
 protected:
  DeviceTest() {
    Log::SetQuiet(true);
    Input::Reset();
    // Taking the requests empties the queue; the result is not needed.
    ScreenCapture::TakePending();
  }
  ~DeviceTest() override {
    Screen::width = 540;
    Screen::height = 960;
    Screen::fullScreen = false;
    Application::targetFrameRate = -1;
    QualitySettingsAdjuster::showBox = false;
    screenshot::folder->clear();
    screenshot::applicationIsPlaying = true;
    ScreenCapture::TakePending();
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  template <class T>
  T* place() {
    return engine.scene().CreateObject(Registry::Of<T>().name)->template AddComponent<T>();
  }
  Engine engine;
};

// The display settings are checked before a frame has run, so they must be made while the
// component is being added. The physics step is checked after one frame.
TEST_F(DeviceTest, MeterSetsTheDisplayAndPhysicsStep) {
  place<QualitySettingsAdjuster>();
  EXPECT_TRUE(Screen::fullScreen);
  EXPECT_EQ(Application::targetFrameRate, 90);
  frames(1);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime, 0.0334f);
}

TEST_F(DeviceTest, MeterShowsTheFirstFrameAtOnceThenOneValueASecondAndHoldsWhilePaused) {
  auto* q = place<QualitySettingsAdjuster>();
  frames(1, 1.0 / 60);
  EXPECT_NEAR(q->currentFrameRate, 60, 0.01) << "the first frame already yields a value";
  // 29 frames of 1/30 s make 0.97 s, so the old value must stand. Two more pass the full second,
  // with a frame to spare for rounding.
  frames(29, 1.0 / 30);  // just short of the interval's second
  EXPECT_NEAR(q->currentFrameRate, 60, 0.01);
  frames(2, 1.0 / 30);
  EXPECT_NEAR(q->currentFrameRate, 30, 0.01);

  Time::timeScale = 0;
  frames(120, 1.0 / 20);
  EXPECT_NEAR(q->currentFrameRate, 30, 0.01) << "paused: the box keeps its last value";
  // With the time scale at zero, a rate computed as zero over zero would be NaN and would spoil
  // each later sum it entered.
  EXPECT_FALSE(std::isnan(q->accum));
  Time::timeScale = 1;
  // 45 frames of 1/20 s are 2.25 s: up to one second finishes the interval begun before the pause,
  // and a whole interval of 20 per second still fits after it.
  frames(45, 1.0 / 20);  // the interval under way, then a whole one at 20 per second
  EXPECT_NEAR(q->currentFrameRate, 20, 0.01) << "after the pause: the running frames only";
}

TEST_F(DeviceTest, MeterBoxTextAndStyleOnlyWithTheFlag) {
  Screen::width = 1080;
  Screen::height = 1920;
  auto* q = place<QualitySettingsAdjuster>();
  // Halves round to the even number: 60.5 shows 60 and 61.5 shows 62. No frame runs in this test,
  // so the meter cannot overwrite the rate set by hand.
  for (auto [rate, shown] : {std::pair{59.6f, "60"}, std::pair{60.5f, "60"}, std::pair{61.5f, "62"}}) {
    q->currentFrameRate = rate;
    EXPECT_EQ(q->BoxText(), std::string(shown) + " :  Level 0 : (0x0) : 1080x1920");
  }
  ui::GUI::BeginPass();
  engine.scene().RunGUI();
  EXPECT_TRUE(ui::GUI::Boxes().empty()) << "no box without --fps";
  QualitySettingsAdjuster::showBox = true;
  ui::GUI::BeginPass();
  engine.scene().RunGUI();
  ASSERT_EQ(ui::GUI::Boxes().size(), 1u);
  const auto& box = ui::GUI::Boxes()[0];
  EXPECT_EQ(box.position, (ui::Rect{0, 0, 420, 64}));
  EXPECT_EQ(box.style.fontSize, 22);
  EXPECT_EQ(box.style.alignment, ui::TextAnchor::MiddleCenter);
  EXPECT_TRUE(box.style.richText);
  EXPECT_EQ(box.text, q->BoxText());
}

// Checks the size factor of each request on the way and keeps their order, so callers can compare
// the names alone.
std::vector<std::string> paths(const std::vector<ScreenCapture::Request>& r) {
  std::vector<std::string> out;
  for (auto& x : r) {
    EXPECT_EQ(x.sizeFactor, 2);
    out.push_back(x.path);
  }
  return out;
}

TEST_F(DeviceTest, SpaceInConsecutiveFramesAndWhilePaused) {
  screenshot::folder = "/pics/pinflow";
  place<screenshot>();
  frames(1);
  // The first frame ends at 1/60 s, so the two presses are handled at 2/60 and 3/60 s, and those
  // times name the files.
  Input::PressKey(KeyCode::Space);
  frames(1);
  Input::PressKey(KeyCode::Space);
  frames(1);
  frames(3);  // a key press is one shot
  EXPECT_EQ(paths(ScreenCapture::TakePending()),
            (std::vector<std::string>{"/pics/pinflow/shot_" + FloatText(2.0f / 60) + ".png",
                                      "/pics/pinflow/shot_" + FloatText(3.0f / 60) + ".png"}));
  // The expected names above are built with FloatText too, so this pins its format to a literal.
  EXPECT_EQ(FloatText(3.0f / 60), "0.05");

  Time::timeScale = 0;
  Input::PressKey(KeyCode::Space);
  frames(1);
  Input::PressKey(KeyCode::Space);
  frames(1);
  auto paused = paths(ScreenCapture::TakePending());
  // Both requests stay in the queue although they share one path; nothing merges them.
  ASSERT_EQ(paused.size(), 2u);
  EXPECT_EQ(paused[0], paused[1]) << "game time stood still: the same name";
}

// With applicationIsPlaying false the space key is ignored, and TakeAShot asks for one shot and is
// cleared by the frame that takes it.
TEST_F(DeviceTest, OutsidePlayTheFlagTakesTheShot) {
  screenshot::applicationIsPlaying = false;
  auto* s = place<screenshot>();
  Input::PressKey(KeyCode::Space);
  frames(1);
  EXPECT_TRUE(ScreenCapture::TakePending().empty());
  s->TakeAShot = true;
  frames(1);
  EXPECT_FALSE(s->TakeAShot);
  EXPECT_EQ(ScreenCapture::TakePending().size(), 1u);
}

TEST(ScreenshotFolderTest, PicturesFolderWhenAbsoluteElseTheDataDirectory) {
  const char* old = std::getenv("XDG_PICTURES_DIR");
  // Copied at once, because setenv may invalidate the pointer getenv returned. Afterwards the old
  // pointer is only tested for null, to tell an unset variable from an empty one.
  std::string saved = old ? old : "";
  struct Case {
    const char* env;  // nullptr: unset
    const char* folder;
  };
  // A relative path, an empty value and an unset variable all fall back to the data directory.
  for (const Case& c : {Case{"/home/p/Pictures", "/home/p/Pictures/pinflow"}, Case{"Pictures", "/data/screenshots"},
                        Case{"", "/data/screenshots"}, Case{nullptr, "/data/screenshots"}}) {
    if (c.env) setenv("XDG_PICTURES_DIR", c.env, 1);
    else unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(ScreenshotFolder("/data"), c.folder) << (c.env ? c.env : "(unset)");
  }
  if (old) setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
  else unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
