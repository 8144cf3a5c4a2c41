// Pins answer a tap: a finger-sized tap area round the head, a pressed head and a halo.
#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "pieces/pin_script.hpp"
#include "pieces/pin_touch_look.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class PinLook : public GameTest {
 protected:
  void SetUp() override {
    GameManager::restartGame = false;
    Start();
    Frames(2);
    Press("Canvas/MenuPanel/PlayButton");
    Seconds(9);  // the balls pour into the first board and the camera follows
  }
};

TEST_F(PinLook, ATapBesideTheHeadPullsThePinWhichPressesAndGlows) {
  GameObject* pinObj = Find("board:Pin1");
  ASSERT_NE(pinObj, nullptr);
  auto* pin = pinObj->GetComponent<PinScript>();
  auto* head = Find("board:Pin1/Head")->GetComponent<SpriteRenderer>();
  auto* glow = Find("board:Pin1/Glow")->GetComponent<SpriteRenderer>();
  auto* look = pinObj->GetComponent<PinTouchLook>();
  // 1080 reference pixels span the board's 21.6 units.
  EXPECT_GE(2 * look->tapRadius * 1080 / 21.6f, 120.0f) << "the tap area is a finger across";
  float rest = head->drawSize().x;
  EXPECT_FALSE(glow->enabled());
  Vec3 h = head->transform().position();
  // Well outside the head's own collider (radius 0.45), inside the tap area, beside the head:
  // whatever else lies there (a wall, a ball, a pin further away), this pin takes it.
  Vec2 beside{h.x + 1.0f, h.y - 0.2f};
  Tap(beside);
  EXPECT_TRUE(pin->startMovement);
  EXPECT_FALSE(Find("board:Pin2")->GetComponent<PinScript>()->startMovement) << "the nearest head wins";
  EXPECT_TRUE(glow->enabled()) << "the halo flashes";
  EXPECT_LT(head->drawSize().x, rest) << "the head is pressed";
  Seconds(0.6);
  EXPECT_FALSE(glow->enabled());
  EXPECT_FLOAT_EQ(head->drawSize().x, rest) << "and comes back up";
}

}  // namespace
}  // namespace pf::test
