#include "services/service_setup.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/platform/ads_sdk.hpp"
#include "engine/platform/analytics_sdk.hpp"
#include "services/quality_settings_adjuster.hpp"
#include "services/screenshot.hpp"

namespace pf {
bool SetUpServices(const ServiceOptions& options, Engine& engine, std::string& error) {
  AdsSettings ads;
  AnalyticsSdkSettings analytics;
  std::filesystem::path file = std::filesystem::path(options.dataDir) / "services.json";
  std::error_code ec;
  if (!options.dataDir.empty() && std::filesystem::exists(file, ec)) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    if (!in || !ads.Parse(text.str(), why) || !analytics.Parse(text.str(), why)) {
      Log::Error(file.string() + ": " + (why.empty() ? "cannot be read" : why) + "; the defaults are used");
      ads = AdsSettings{};
      analytics = AnalyticsSdkSettings{};
    }
  }
  if (options.interstitialUnitId) ads.interstitialUnitId = *options.interstitialUnitId;
  if (options.bannerUnitId) ads.bannerUnitId = *options.bannerUnitId;
  if (options.rewardedUnitId) ads.rewardedUnitId = *options.rewardedUnitId;
  if (options.analyticsStatus &&
      !analytics_sdk::ParseStatus(*options.analyticsStatus, analytics.dependencyStatus)) {
    error = "unknown analytics dependency status \"" + *options.analyticsStatus + "\"";
    return false;
  }
  ads.interactive = !options.headless;
  AdsSdk::Configure(ads);
  AnalyticsSdk::Configure(analytics);
  screenshot::folder = ScreenshotFolder(options.dataDir);
  QualitySettingsAdjuster::showBox = options.fps;
  engine.AddSystem(std::make_unique<AdsSdkSystem>());
  return true;
}

}  // namespace pf
