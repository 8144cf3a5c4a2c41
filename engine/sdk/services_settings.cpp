// The shipped service settings (the demo ad units) are checked by lint with the SDKs' own
// parsers, as the game reads them at start.
#include "engine/content/content.hpp"
#include "engine/sdk/ads_sdk.hpp"
#include "engine/sdk/analytics_sdk.hpp"

namespace pf {
namespace {

const bool registered = (ContentLibrary::RegisterSettingsFile("services.json",
                                                              [](const std::string& text, std::string& why) {
                                                                AdsSettings ads;
                                                                AnalyticsSdkSettings analytics;
                                                                return ads.Parse(text, why) && analytics.Parse(text, why);
                                                              }),
                         true);

}  // namespace
}  // namespace pf
