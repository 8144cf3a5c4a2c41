/*
 * Binds the content's field names to a theme's colours and pictures, and rejects a material
 * outside the three known ones while loading.
 */
#include "game/board_theme.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BoardTheme, [](auto& t) {
  t.field("material", &BoardTheme::material);
  t.field("wallColor", &BoardTheme::wallColor);
  t.field("wallColor2", &BoardTheme::wallColor2);
  t.field("wallEdge", &BoardTheme::wallEdge);
  t.field("pipeColor", &BoardTheme::pipeColor);
  t.field("pipeColor2", &BoardTheme::pipeColor2);
  t.field("pipeEdge", &BoardTheme::pipeEdge);
  t.field("nightShade", &BoardTheme::nightShade);
  t.field("backdropDay", &BoardTheme::backdropDay);
  t.field("backdropNight", &BoardTheme::backdropNight);
  t.field("skyDay", &BoardTheme::skyDay);
  t.field("skyNight", &BoardTheme::skyNight);
  t.field("groundDay", &BoardTheme::groundDay);
  t.field("groundNight", &BoardTheme::groundNight);
  t.validate([](const BoardTheme& th, LoadContext& ctx) {
    if (th.material != "metal" && th.material != "wood" && th.material != "glass") {
      // The path is extended before failing so that the error points at the material field and not
      // at the whole component. The match is exact, so "Metal" is refused.
      ctx.jsonPath += "/material";
      ctx.fail("unknown material \"" + th.material + "\" (metal, wood or glass)");
    }
  });
});

}  // namespace pf
