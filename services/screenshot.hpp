#pragma once
#include <string>

#include "engine/engine.hpp"

namespace pf {

// Saves a picture of the screen, at twice its resolution, when Space goes down.
class screenshot : public Component {
 public:
  struct Settings {
    std::string folder;
    bool applicationIsPlaying = true;
  };
  // Where shots go; the session sets it (ScreenshotFolder). Empty: the working directory.
  static inline constexpr PerGame<&Settings::folder> folder{};
  // The engine runs no editor, so it is always playing; a tool that drives a scene outside
  // play clears it, and then `TakeAShot` asks for a shot instead of the key.
  static inline constexpr PerGame<&Settings::applicationIsPlaying> applicationIsPlaying{};

  bool TakeAShot = false;

  void Update() override;
  // "shot_" + game time + ".png".
  static std::string FileName();
};

// $XDG_PICTURES_DIR/pinflow when that is set to an absolute path, else DATA_DIR/screenshots.
std::string ScreenshotFolder(const std::string& dataDir);

}  // namespace pf
