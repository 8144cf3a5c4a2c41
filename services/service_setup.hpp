#pragma once
#include <optional>
#include <string>

namespace pf {

class Engine;

// What a run tells the services: where its data lives, whether it has a window, and
// command-line overrides of the data directory's services.json.
struct ServiceOptions {
  std::string contentDir;  // its services.json holds the shipped defaults (the demo ad units)
  std::string dataDir;
  bool headless = true;
  bool fps = false;  // draw the frame-rate box
  std::optional<std::string> interstitialUnitId, bannerUnitId, rewardedUnitId;
  std::optional<std::string> analyticsStatus;  // a dependency status name
};

// Reads CONTENT_DIR/services.json (the shipped defaults; a bad one is a content fault), then
// DATA_DIR/services.json over it (a missing file is fine; a bad one is logged and ignored),
// applies the overrides, configures both SDKs, the screenshot folder and the frame-rate
// box, and adds the ads SDK's system to `engine` (add it before the UI system, so that a
// full-window ad takes the presses first). False with a message when the content's file or
// an override is invalid.
bool SetUpServices(const ServiceOptions& options, Engine& engine, std::string& error);

}  // namespace pf
