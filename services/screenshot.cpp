/*
 * Saves a capture when the key goes down during play, or when TakeAShot is set outside it. The
 * file is named after the game time, so 12.5 gives shot_12.5.png.
 */
#include "services/screenshot.hpp"

#include <cstdlib>
#include <filesystem>

#include "engine/input/input.hpp"
#include "engine/render/screenshot.hpp"
#include "services/quality_settings_adjuster.hpp"

namespace pf {

PF_REGISTER_COMPONENT(screenshot, [](auto& t) { t.field("TakeAShot", &screenshot::TakeAShot); });

std::string ScreenshotFolder(const std::string& dataDir) {
  // The XDG base directory rules ignore relative paths.
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p == '/')
    return (std::filesystem::path(p) / "pinflow").string();
  return (std::filesystem::path(dataDir) / "screenshots").string();
}

std::string screenshot::FileName() { return "shot_" + FloatText(Time::time) + ".png"; }

void screenshot::Update() {
  // During play the flag cannot trigger a shot.
  bool shoot = applicationIsPlaying ? Input::GetKeyDown(KeyCode::Space) : TakeAShot;
  if (!shoot) return;
  // Cleared so that one request gives one shot rather than one each frame.
  TakeAShot = false;
  std::string name = FileName();
  ScreenCapture::CaptureScreenshot(folder->empty() ? name : (std::filesystem::path(folder.get()) / name).string(), 2);
}

}  // namespace pf
