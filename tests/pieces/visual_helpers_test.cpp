// SpriteScaler and AlphaChannelPicker on objects built in code.
#include "engine/physics/liquid.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "pieces/alpha_channel_picker.hpp"
#include "pieces/sprite_scaler.hpp"
#include "tests/support/game_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

// Tests two visual components in an empty scene with a camera of known view size. The scaler is
// judged by the object's scale one frame after it is added, the alpha picker by the liquid's fill
// colour, sampled frame by frame.
class VisualHelpers : public GameTest {
 protected:
  void SetUp() override {
    scenePath = "";
    Start();
    GameObject* cam = scene().CreateObject("Main Camera");
    cam->AddComponent<Camera>()->orthographicSize = 19.2f;  // view 21.6 x 38.4 on 1080 x 1920
  }
  GameObject* Scaled(Vec2 size, bool renderer = true) {
    GameObject* o = scene().CreateObject("Backdrop");
    // A starting scale of 2 tells an untouched object from one scaled to the view.
    o->transform.localScale = {2, 2, 1};
    if (renderer) o->AddComponent<SpriteRenderer>()->size = size;
    o->AddComponent<SpriteScaler>();
    Frames(1);
    return o;
  }
};

TEST_F(VisualHelpers, SpriteScalerStretchesEachAxisToTheView) {
  struct Case {
    Vec2 size;
    bool renderer;
    Vec3 scale;
  };
  // 21.6 / 10 = 2.16 and 38.4 / 10 = 3.84: the starting scale is replaced, not multiplied.
  for (const Case& c : {Case{{10, 10}, true, {2.16f, 3.84f, 1}},     // other proportions: distorted
                        Case{{21.6f, 38.4f}, true, {1, 1, 1}},       // already covering the view
                        Case{{1, 1}, false, {2, 2, 1}},               // no renderer: untouched
                        Case{{0, 0}, true, {2, 2, 1}}}) {             // nothing to draw: untouched
    Vec3 s = Scaled(c.size, c.renderer)->transform.localScale;
    EXPECT_NEAR(s.x, c.scale.x, 1e-5) << c.size.x << " x " << c.size.y;
    EXPECT_NEAR(s.y, c.scale.y, 1e-5) << c.size.x << " x " << c.size.y;
    EXPECT_EQ(s.z, c.scale.z);
  }
}

TEST_F(VisualHelpers, AlphaPulseTurnsAtFrames51And153AndRunsWhilePaused) {
  GameObject* o = scene().CreateObject("Liquid");
  auto* liquid = o->AddComponent<LiquidSpawner>();
  liquid->particleCount = 0;
  liquid->SetFillColor({0.2f, 0.7f, 0.3f, 0.5f});
  auto* picker = o->AddComponent<AlphaChannelPicker>();
  picker->WSpawner = liquid;
  // Time is static and shared with other tests, so it is set back to 1 before the first ASSERT
  // that could leave this test early.
  Time::timeScale = 0;  // frames, not seconds
  std::vector<int> turns;
  std::vector<float> at;
  int wise = picker->wise;
  // From 0.5 in steps of 0.01, 51 frames reach 1.01; 102 frames down reach -0.01 at frame 153, and
  // 102 up again end at 255. The turn comes one step past each limit.
  for (int frame = 1; frame <= 360; ++frame) {
    Frames(1);
    if (picker->wise != wise) {
      turns.push_back(frame);
      at.push_back(liquid->GetFillColor().a);
      wise = picker->wise;
    }
    if (frame == 50) {
      // Fifty steps would make exactly 1 on paper, but the float sum must still be just below it
      // here.
      EXPECT_LT(liquid->GetFillColor().a, 1.0f);
    }
  }
  Time::timeScale = 1;
  ASSERT_GE(turns.size(), 3u);
  EXPECT_EQ(turns[0], 51);
  EXPECT_NEAR(at[0], 1.01f, 1e-4);
  EXPECT_EQ(turns[1], 153);
  EXPECT_NEAR(at[1], -0.01f, 1e-4);
  EXPECT_EQ(turns[2], 51 + 204) << "the sweep repeats every 204 frames";
  Color c = liquid->GetFillColor();
  EXPECT_EQ(c.r, 0.2f);
  EXPECT_EQ(c.g, 0.7f);
  EXPECT_EQ(c.b, 0.3f);
  EXPECT_EQ(picker->color, c);
}

}  // namespace
