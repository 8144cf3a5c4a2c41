// A theme per ten boards: each board in play is re-skinned from its level number, the backdrop
// follows it, and the night look replaces the day look when the hour turns.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/platform.hpp"
#include "engine/render/camera.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/board_themes.hpp"
#include "game/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

class BoardThemesTest : public GameTest {
 protected:
  void StartAt(int level) {
    session();
    PlayerPrefs::SetInt("LevelCompleted", level - 1);
    Start();
    Frames(2);
  }
  BoardThemes& unit() { return *Component<BoardThemes>(); }
  GameManager& gm() { return *GameManager::Instance; }
  // The board's first wall and pipe: shapes authored in the plain colours.
  ShapeRenderer* Shape(const std::string& path) { return Find("board:" + path)->GetComponent<ShapeRenderer>(); }
  const std::string& Sky(bool night) {
    return (night ? gm()._nightMode : gm()._dayMode)->sprite->name;
  }
};

TEST_F(BoardThemesTest, OneThemePerTenBoardsRoundAgainAfterTheLast) {
  StartAt(1);
  const BoardThemes& u = unit();
  ASSERT_EQ(u.themes.size(), 10u);
  struct Case { int level; size_t theme; };
  for (Case c : {Case{1, 0}, Case{10, 0}, Case{11, 1}, Case{55, 5}, Case{100, 9}, Case{101, 0}, Case{0, 0}})
    EXPECT_EQ(u.ThemeFor(c.level), u.themes[c.theme].get()) << "level " << c.level;
}

// Board 21 (the third theme, glass) by day: walls, pipes and the backdrop take the theme; the
// cup keeps its colour but gains the made look; pieces of other colours are left alone.
TEST_F(BoardThemesTest, TheBoardInPlayAndTheBackdropTakeTheThemeOfItsTen) {
  hour = 10;
  StartAt(21);
  Press("Canvas/MenuPanel/PlayButton");
  Frames(3);
  ASSERT_TRUE(gm()._currentLevel);
  const BoardTheme& th = *unit().ThemeFor(21);
  EXPECT_EQ(th.material, "glass");
  ShapeRenderer* wall = Shape("FrameLeft");
  EXPECT_EQ(wall->material, "glass");
  EXPECT_GT(wall->bevel, 0);
  EXPECT_GT(wall->cornerRadius, 0);
  EXPECT_GT(wall->shadowColor.a, 0);
  EXPECT_NEAR(wall->color.r, th.wallColor.r, 1e-4);
  ShapeRenderer* pipe = Shape("StartPipe");
  EXPECT_NEAR(pipe->color.g, th.pipeColor.g, 1e-4);
  ShapeRenderer* cup = Shape("CupLeft");
  EXPECT_TRUE(cup->material.empty());
  EXPECT_GT(cup->bevel, 0);
  EXPECT_NEAR(cup->color.r, unit().cupWall.r, 1e-4);
  EXPECT_EQ(Sky(false), "backdrop_glacier_day");
  // The menu behind took the same theme.
  EXPECT_EQ(Find("Menu/FunnelLeft")->GetComponent<ShapeRenderer>()->material, "glass");
}

// The next ten: winning board 30 brings board 31 in with the next theme, while board 30 keeps
// its own; then night falls and both boards and the backdrop turn to their night look.
TEST_F(BoardThemesTest, EachBoardKeepsItsOwnThemeAndNightShadesThemAll) {
  hour = 10;
  StartAt(30);
  Press("Canvas/MenuPanel/PlayButton");
  Frames(3);
  GameObject* board30 = gm()._currentLevel.get();
  ShapeRenderer* wall30 = board30->Find("FrameLeft")->GetComponent<ShapeRenderer>();
  EXPECT_EQ(wall30->material, unit().ThemeFor(30)->material);
  // Drawn once, so that the backdrop has a texture (its pixels live there only).
  auto backend = SdlRenderBackend::CreateOffscreen(54, 96);
  TextureCache textures(*backend);
  RenderSystem::RenderScene(scene(), *backend, textures);
  ASSERT_GT(unit().ThemeFor(30)->backdropDay.sprite->pixelWidth, 0);
  ASSERT_TRUE(unit().ThemeFor(30)->backdropDay.sprite->rgba.empty());
  gm().currentLevelNumber = 31;
  gm().CreateLevel();
  Frames(2);
  ASSERT_NE(gm()._currentLevel.get(), board30);
  const BoardTheme& t31 = *unit().ThemeFor(31);
  ASSERT_NE(&t31, unit().ThemeFor(30));
  EXPECT_EQ(Shape("FrameLeft")->material, t31.material);
  EXPECT_NEAR(Shape("FrameLeft")->color.g, t31.wallColor.g, 1e-4);
  EXPECT_NEAR(wall30->color.g, unit().ThemeFor(30)->wallColor.g, 1e-4) << "the board left behind keeps its theme";
  EXPECT_EQ(Sky(false), "backdrop_desert_day");
  // A taller window's letterbox bars take the backdrop's sky above and its ground below.
  auto sameColour = [](const Color& a, const Color& b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
  };
  EXPECT_TRUE(sameColour(Camera::main()->backgroundColor, t31.skyDay));
  EXPECT_TRUE(sameColour(Camera::main()->barBelowColor, t31.groundDay));
  EXPECT_FALSE(sameColour(t31.skyDay, unit().ThemeFor(30)->skyDay)) << "each theme has its own sky";
  const Sprite& left = *unit().ThemeFor(30)->backdropDay.sprite;
  EXPECT_EQ(left.pixelWidth, 0) << "the backdrop of the ten left behind let go of its pixels and textures";

  const Color& dayCloud = Find("Menu/Cloud0")->GetComponent<SpriteRenderer>()->color;
  EXPECT_NEAR(dayCloud.r, unit().cloudDay.r, 1e-4);
  EXPECT_NEAR(dayCloud.a, unit().cloudDay.a, 1e-4);
  Platform::SetFixedHour(22);
  ASSERT_TRUE(Call("GameManager", "CheckSystemTime"));
  Frames(1);
  EXPECT_EQ(Sky(true), "backdrop_desert_night");
  EXPECT_TRUE(sameColour(Camera::main()->backgroundColor, t31.skyNight));
  EXPECT_TRUE(sameColour(Camera::main()->barBelowColor, t31.groundNight));
  EXPECT_TRUE(gm()._nightMode->enabled());
  EXPECT_NEAR(Shape("FrameLeft")->color.g, t31.wallColor.g * t31.nightShade.g, 1e-4);
  EXPECT_NEAR(wall30->color.g, unit().ThemeFor(30)->wallColor.g * unit().ThemeFor(30)->nightShade.g, 1e-4);
  // The menu's clouds dim with the night instead of glaring white on the dark sky.
  for (int i = 0; i < 3; ++i) {
    const Color& c = Find("Menu/Cloud" + std::to_string(i))->GetComponent<SpriteRenderer>()->color;
    EXPECT_LT(std::max({c.r, c.g, c.b}), 0.7f) << i;
    EXPECT_LT(c.a, unit().cloudDay.a) << i;
  }
}

}  // namespace
}  // namespace pf::test
