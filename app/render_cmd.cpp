// `pinflow render`: one board as it stands when created, drawn offscreen to a PNG file.
// Uses SDL's software renderer on a surface: no window, no display, no video subsystem.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/session.hpp"
#include "app/tools.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "app/options.hpp"
#include "engine/platform/output_guard.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/board_themes.hpp"
#include "game/game_manager.hpp"

namespace pf::app {

namespace {
constexpr int kWidth = 1080, kHeight = 1920;
constexpr const char* kThemes = "templates/themes.json";

// Restores the screen size and removes the scratch store when the command ends.
struct Scratch {
  int w = Screen::width, h = Screen::height;
  std::filesystem::path dataDir;
  ~Scratch() {
    Screen::width = w;
    Screen::height = h;
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir, ec);
  }
};
}  // namespace

int RunRenderCommand(const std::string& contentDir, int level, const std::string& templatePath,
                     const std::string& outFile) {
  if (outFile.empty()) {
    std::fprintf(stderr, "pinflow render: no output file (--out FILE.png)\n");
    return 1;
  }
  if (std::string refusal = OutputGuard::Refusal(outFile, DefaultDataDir(), contentDir); !refusal.empty()) {
    std::fprintf(stderr, "pinflow render: will not write the picture there: %s\n", refusal.c_str());
    return 1;
  }
  std::string tpl = templatePath;
  if (tpl.empty()) {
    if (level < 1) {
      std::fprintf(stderr, "pinflow render: level must be 1 or more (got %d)\n", level);
      return 1;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "levels/level%02d.json", level);
    tpl = buf;
  }

  Scratch scratch;
  Screen::width = kWidth;
  Screen::height = kHeight;
  // A board render must never touch the player's progress: it gets a store of its own.
  scratch.dataDir = std::filesystem::temp_directory_path() / ("pinflow-render-" + std::to_string(::getpid()));
  RunOptions options;
  options.headless = true;
  options.contentDir = contentDir;
  options.dataDir = scratch.dataDir.string();
  try {
    Session session(options);
    session.content().LoadAssets();
    std::shared_ptr<GameObject> board = session.content().Template(tpl);
    Scene& scene = session.engine().scene();
    // The camera first, so that it is the main one even if the board brings its own.
    GameObject* camObj = scene.CreateObject("Main Camera");
    camObj->transform.localPosition = {0, 0, -10};
    camObj->AddComponent<Camera>()->orthographicSize = 19.2f;
    // Behind the board, as in the game: the day backdrop that hangs from the camera.
    GameObject* back = scene.CreateObject("DayBackdrop", camObj);
    back->transform.localPosition = {0, 0, 10};
    auto* backdrop = back->AddComponent<SpriteRenderer>();
    backdrop->sortingOrder = -100;
    backdrop->size = {21.6f, 38.4f};
    if (const Sprite* plain = SpriteLibrary::Find("backdrop_day")) backdrop->sprite = SpriteRef{plain};
    // The pins take their head from the game manager: the default head, as on a fresh store.
    scene.CreateObject("GameManager")->AddComponent<GameManager>();
    GameObject* copy = scene.Instantiate(*board, Vec3{0, 0, 0});
    // Dressed as in play: the walls, pipes and backdrop of the board's ten (a template that is
    // no level takes the first theme). Content without the themes draws the plain board.
    if (std::filesystem::exists(session.content().Resolve(kThemes))) {
      GameObject* themesObj = scene.Instantiate(*session.content().Template(kThemes), Vec3{0, 0, 0});
      auto* themes = themesObj ? themesObj->GetComponent<BoardThemes>() : nullptr;
      const int boardLevel = templatePath.empty() ? level : 0;
      if (themes && copy) {
        themes->Apply(*copy, boardLevel, false);
        if (const BoardTheme* th = themes->ThemeFor(boardLevel); th && th->backdropDay) backdrop->sprite = th->backdropDay;
      }
    }

    std::string error;
    if (!RenderSceneToPng(scene, kWidth, kHeight, outFile, error)) {
      std::fprintf(stderr, "pinflow render: %s\n", error.c_str());
      return 1;
    }
  } catch (const ContentError& e) {
    std::fprintf(stderr, "pinflow render: content error: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pinflow render: %s\n", e.what());
    return 1;
  }
  std::printf("pinflow render: wrote %s\n", outFile.c_str());
  return 0;
}

}  // namespace pf::app
