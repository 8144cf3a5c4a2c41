/*
 * Dresses boards, the menu, the backdrop and the clouds in the theme of a level, by day or night.
 * LateUpdate drives it all: it compares the game manager's state with what was last applied and
 * does the costly work just on a change. A board's renderers are sorted once by authored colour
 * into walls, cups and pipes, and Skin then repaints those lists. Collecting must come before
 * skinning, because skinning overwrites the colours that the sorting relies on.
 */
#include "game/board_themes.hpp"

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "pieces/level_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BoardThemes, [](auto& t) {
  t.field("themes", &BoardThemes::themes);
  t.field("boardsPerTheme", &BoardThemes::boardsPerTheme);
  t.field("plainWall", &BoardThemes::plainWall);
  t.field("plainPipe", &BoardThemes::plainPipe);
  t.field("cupWall", &BoardThemes::cupWall);
  t.field("bevel", &BoardThemes::bevel);
  t.field("cornerRadius", &BoardThemes::cornerRadius);
  t.field("shadowOffset", &BoardThemes::shadowOffset);
  t.field("shadowBlur", &BoardThemes::shadowBlur);
  t.field("shadowColor", &BoardThemes::shadowColor);
  t.field("dayBackdrop", &BoardThemes::dayBackdrop);
  t.field("nightBackdrop", &BoardThemes::nightBackdrop);
  t.field("menu", &BoardThemes::menu);
  t.field("clouds", &BoardThemes::clouds);
  t.field("cloudDay", &BoardThemes::cloudDay);
  t.validate([](const BoardThemes& u, LoadContext& ctx) {
    if (u.boardsPerTheme < 1) {
      ctx.jsonPath += "/boardsPerTheme";
      ctx.fail("boardsPerTheme must be 1 or more");
    }
  });
});

namespace {
// Authored colours are matched with a little slack (content writes them rounded).
bool Near(Color a, Color b) {
  // Alpha is not compared, so a translucent shape matches on its red, green and blue alone.
  return std::fabs(a.r - b.r) < 0.01f && std::fabs(a.g - b.g) < 0.01f && std::fabs(a.b - b.b) < 0.01f;
}
// Keeps the alpha of the first colour; the shade's own alpha has no effect.
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a}; }
}  // namespace

// Levels run through the themes in blocks and start over after the last. With 3 themes and 5
// boards each, levels 1 to 5 give index 0, level 6 gives 1, and level 16 gives 15 / 5 = 3, back to
// 0. Levels below 1 count as 1. The result is null when the list is empty or the link is unset.
const BoardTheme* BoardThemes::ThemeFor(int level) const {
  if (themes.empty()) return nullptr;
  int i = (std::max(level, 1) - 1) / std::max(boardsPerTheme, 1);
  const Link<BoardTheme>& t = themes[static_cast<size_t>(i) % themes.size()];
  return t ? t.get() : nullptr;
}

void BoardThemes::Collect(Skinned& s, GameObject& board) {
  // Sorted by their authored colours, once a board.
  s = Skinned{};
  s.board = &board;
  for (ShapeRenderer* r : board.GetComponentsInChildren<ShapeRenderer>(true)) {
    if (r->kind == "tube" && Near(r->color, plainPipe)) s.pipes.emplace_back(r);
    else if (r->kind == "polygon" && Near(r->color, plainWall)) s.walls.emplace_back(r);
    else if (r->kind == "polygon" && Near(r->color, cupWall)) s.cups.emplace_back(r);
  }
}

// Keeps the lists of the two latest boards, the newest in slot 1. A board already held is
// repainted from its stored lists, since sorting it again would look for plain colours that Skin
// has replaced.
void BoardThemes::Apply(GameObject& board, int level, bool night) {
  Skinned* s = nullptr;
  for (Skinned& k : boards_)
    if (k.board.get() == &board) s = &k;
  if (!s) {
    boards_[0] = std::move(boards_[1]);  // the older of the two is let go
    s = &boards_[1];
    Collect(*s, board);
  }
  s->level = level;
  Skin(*s, night);
}

// Every colour is worked out from the theme or the authored cup colour, never from what the
// renderer shows now, so repeated calls and day and night switches do not darken a board further.
void BoardThemes::Skin(Skinned& s, bool night) {
  const BoardTheme* th = ThemeFor(s.level);
  if (!th) return;
  const Color shade = night ? th->nightShade : Color{1, 1, 1, 1};
  const Color lit{1, 1, 1, night ? 0.55f : 0.7f};
  for (auto& w : s.walls) {
    if (!w) continue;
    ShapeRenderer& r = *w;
    r.material = th->material;
    bool glass = th->material == "glass";
    r.color = Times(th->wallColor, shade);
    r.color2 = Times(th->wallColor2, shade);
    // Must follow the two products above, which carry over the theme's own alpha.
    if (glass) r.color.a = 0.7f, r.color2.a = 0.85f;
    r.outlineColor = Times(th->wallEdge, shade);
    r.outlineWidth = glass ? 0.05f : 0.04f;
    r.bevel = bevel;
    r.cornerRadius = cornerRadius;
    r.highlightColor = glass ? Color{1, 1, 1, night ? 0.6f : 0.9f} : lit;
    r.shadeColor = Color{0, 0, 0, glass ? 0.25f : 0.4f};
    r.shadowOffset = shadowOffset;
    r.shadowBlur = shadowBlur;
    r.shadowColor = Color{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * (glass ? 0.6f : 1.0f)};
  }
  for (auto& c : s.cups) {
    if (!c) continue;
    ShapeRenderer& r = *c;
    // Cups keep the same base colours in all themes; only the night shade comes from the theme.
    r.color2 = Times(Color{0.72f, 0.3f, 0.08f, 1}, shade);
    r.color = Times(cupWall, shade);
    r.bevel = bevel;
    r.cornerRadius = cornerRadius;
    r.highlightColor = lit;
    r.shadeColor = Color{0, 0, 0, 0.35f};
    r.shadowOffset = shadowOffset;
    r.shadowBlur = shadowBlur;
    r.shadowColor = shadowColor;
  }
  for (auto& p : s.pipes) {
    if (!p) continue;
    ShapeRenderer& r = *p;
    r.color = Times(th->pipeColor, shade);
    r.color2 = Times(th->pipeColor2, shade);
    r.outlineColor = Times(th->pipeEdge, shade);
  }
}

void BoardThemes::TintClouds(const BoardTheme& th, bool night) {
  const Color& n = th.nightShade;
  // With a night shade of 0.6, 0.62, 0.8 the clouds become about 0.3, 0.32, 0.54 at half opacity.
  const Color tint = night ? Color{n.r * 0.5f, n.g * 0.52f, n.b * 0.68f, 0.5f} : cloudDay;
  for (auto& c : clouds)
    if (c) c->color = tint;
}

// Reads night_, so LateUpdate has to store the new value before calling this.
void BoardThemes::ApplyBackdrop(int level) {
  const BoardTheme* th = ThemeFor(level);
  if (!th) return;
  TintClouds(*th, night_ == 1);
  if (dayBackdrop && th->backdropDay) dayBackdrop->sprite = th->backdropDay;
  if (nightBackdrop && th->backdropNight) nightBackdrop->sprite = th->backdropNight;
  if (Camera* cam = Camera::main()) {
    cam->backgroundColor = night_ == 1 ? th->skyNight : th->skyDay;
    cam->barBelowColor = night_ == 1 ? th->groundNight : th->groundDay;
  }
  // A backdrop is a big picture: the theme left behind lets go of its pixels (they are made
  // again if it comes back), so that ten themes never hold ten of them.
  if (backdropTheme_ && backdropTheme_ != th) {
    // Runs after the sprites have been switched above, and spares a picture that the new theme
    // shares with the old one.
    for (const SpriteRef& old : {backdropTheme_->backdropDay, backdropTheme_->backdropNight})
      if (old && old != th->backdropDay && old != th->backdropNight) TextureCache::Release(*old.sprite);
  }
  backdropTheme_ = th;
}

// Previous board first, current second: when both are new, Apply leaves the current one in the
// newer slot and the previous one beside it.
void BoardThemes::LateUpdate() {
  GameManager* gm = GameManager::Instance;
  if (!gm) return;
  const int night = gm->_nightMode && gm->_nightMode->enabled() ? 1 : 0;
  const bool nightChanged = night != night_;
  night_ = night;
  // The boards in play keep the theme of their own level (the one left behind too).
  for (GameObject* board : {gm->_previousLevel.get(), gm->_currentLevel.get()}) {
    if (!board || board->isDestroyed()) continue;
    bool known = false;
    for (Skinned& s : boards_)
      if (s.board.get() == board) {
        known = true;
        if (nightChanged) Skin(s, night != 0);
      }
    if (known) continue;  // the steady frame: no component search
    if (auto* lm = board->GetComponent<LevelManager>()) Apply(*board, lm->levelNumber, night != 0);
  }
  // The backdrop follows the board in play, or on the menu the level about to be played.
  GameObject* cur = gm->_currentLevel.get();
  LevelManager* lm = cur && !cur->isDestroyed() ? cur->GetComponent<LevelManager>() : nullptr;
  // Without a live board that has a LevelManager, the manager's current level number decides.
  int level = lm ? lm->levelNumber : gm->currentLevelNumber;
  if (level != backdropLevel_ || nightChanged) {
    backdropLevel_ = level;
    ApplyBackdrop(level);
    if (menu) {
      // Collected once per menu object; later passes reuse the lists, because the first Skin has
      // already replaced the authored colours.
      if (menu_.board.get() != menu.get()) Collect(menu_, *menu);
      menu_.level = level;
      Skin(menu_, night != 0);
    }
  }
}

}  // namespace pf
