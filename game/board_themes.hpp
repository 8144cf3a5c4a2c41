#pragma once
// A theme per ten boards: the walls' material and palette, the pipes' colours and the backdrop
// (a whole picture: sky, far silhouette, sun or moon, clouds, stars or bubbles), by day and by
// night. The boards are
// authored in plain colours; BoardThemes re-skins each board in play from its level number, so
// any board the generator makes takes the look of its ten.
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "game/board_theme.hpp"

namespace pf {

class ShapeRenderer;
class SpriteRenderer;

// The unit that applies the themes: watches the game manager's boards and the day/night
// switch (both backdrop renderers are the game manager's), and re-skins when either changes.
class BoardThemes : public Component {
 public:
  std::vector<Link<BoardTheme>> themes;
  int boardsPerTheme = 10;
  // The colours the boards are authored in: what is a wall, a pipe, the cup's sides.
  Color plainWall{0.357f, 0.424f, 0.561f, 1}, plainPipe{0.624f, 0.722f, 0.851f, 1}, cupWall{0.91f, 0.463f, 0.165f, 1};
  // The made look shared by every theme (world units).
  float bevel = 0.07f;
  float cornerRadius = 0.1f;
  Vec2 shadowOffset{0.12f, -0.16f};
  float shadowBlur = 0.18f;
  Color shadowColor{0.05f, 0.04f, 0.12f, 0.32f};
  Link<SpriteRenderer> dayBackdrop, nightBackdrop;
  Link<GameObject> menu;  // the menu's walls and pipes take the theme of the level about to be played
  // The menu's clouds: `cloudDay` by day; by night a dim, see-through tone of the theme's night
  // shade (white clouds glared on the night skies).
  std::vector<Link<SpriteRenderer>> clouds;
  Color cloudDay{1, 1, 1, 0.75f};

  void LateUpdate() override;

  // The theme of level `level` (from 1): one per `boardsPerTheme` boards, round again after
  // the last theme; null without themes.
  const BoardTheme* ThemeFor(int level) const;
  // Re-skins `board` (a board of level `level`) as that level's theme by day or by night.
  void Apply(GameObject& board, int level, bool night);
  // The day and night backdrops of level `level`'s theme.
  void ApplyBackdrop(int level);

 private:
  struct Skinned {
    Link<GameObject> board;  // weak: a later board may take a destroyed one's address
    int level = 0;
    std::vector<Link<ShapeRenderer>> walls, pipes, cups;
  };
  void Collect(Skinned& s, GameObject& board);
  void Skin(Skinned& s, bool night);
  void TintClouds(const BoardTheme& th, bool night);
  Skinned boards_[2];
  Skinned menu_;
  int backdropLevel_ = -1;
  const BoardTheme* backdropTheme_ = nullptr;
  int night_ = -1;
};

}  // namespace pf
