/*
 * Builds the service settings in layers, each overriding the one before: built-in defaults, the
 * content's file, the data directory's file, then the run's options. Configuration starts only
 * after every layer has been accepted, so a false return leaves both SDKs, the screenshot folder
 * and the engine as they were.
 */
#include "services/service_setup.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/sdk/ads_sdk.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "services/quality_settings_adjuster.hpp"
#include "services/screenshot.hpp"

namespace pf {
namespace {
// Applies `dir`/services.json over the settings; false with a message when it exists and is
// bad (the settings are then left as they were). A missing file applies nothing.
bool ApplySettingsFile(const std::string& dir, AdsSettings& ads, AnalyticsSdkSettings& analytics,
                       std::string& error) {
  if (dir.empty()) return true;
  std::filesystem::path file = std::filesystem::path(dir) / "services.json";
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as a missing
  // file.
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // Both parsers work on copies, so a file with good ads settings but bad analytics settings
  // changes neither.
  AdsSettings nextAds = ads;
  AnalyticsSdkSettings nextAnalytics = analytics;
  std::string why;
  if (!in || !nextAds.Parse(text.str(), why) || !nextAnalytics.Parse(text.str(), why)) {
    // An empty reason here means that reading failed before a parser could give one.
    error = file.string() + ": " + (why.empty() ? "cannot be read" : why);
    return false;
  }
  ads = std::move(nextAds);
  analytics = std::move(nextAnalytics);
  return true;
}
}  // namespace

bool SetUpServices(const ServiceOptions& options, Engine& engine, std::string& error) {
  AdsSettings ads;
  AnalyticsSdkSettings analytics;
  // The content's file is the shipped defaults: content, so strict.
  if (!ApplySettingsFile(options.contentDir, ads, analytics, error)) return false;
  std::string why;
  // This message goes to a local string because the fault is only logged; error is kept for
  // failures that return false.
  if (!ApplySettingsFile(options.dataDir, ads, analytics, why))
    Log::Error(why + "; the defaults are used");
  if (options.interstitialUnitId) ads.interstitialUnitId = *options.interstitialUnitId;
  if (options.bannerUnitId) ads.bannerUnitId = *options.bannerUnitId;
  if (options.rewardedUnitId) ads.rewardedUnitId = *options.rewardedUnitId;
  if (options.analyticsStatus &&
      !analytics_sdk::ParseStatus(*options.analyticsStatus, analytics.dependencyStatus)) {
    error = "unknown analytics dependency status \"" + *options.analyticsStatus + "\"";
    return false;
  }
  // Assigned after both files are applied, so neither can override it.
  ads.interactive = !options.headless;
  AdsSdk::Configure(ads);
  AnalyticsSdk::Configure(analytics);
  screenshot::folder = ScreenshotFolder(options.dataDir);
  QualitySettingsAdjuster::showBox = options.fps;
  engine.AddSystem(std::make_unique<AdsSdkSystem>());
  return true;
}

}  // namespace pf
