#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace pf {

// Our own stand-in for an analytics SDK. Before use it wants a dependency check, which runs
// on a worker thread; its continuation is delivered on the main thread through the scene's
// main-thread queue (at the start of the next frame). Settings and events are recorded with
// "channel": "sdk" in analytics.jsonl and the trace (engine/platform/analytics.hpp).
namespace analytics_sdk {

// Outcomes of the dependency check; only Available counts as success.
enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdateRequired,
  UnavailableUpdating,
  UnavailableOther,
};
// The status's name as the SDK spells it ("UnavailableOther").
const char* StatusName(DependencyStatus status);
bool ParseStatus(const std::string& name, DependencyStatus& out);

// The SDK's predefined names.
inline constexpr const char* UserPropertySignUpMethod = "sign_up_method";
inline constexpr const char* ParameterCampaign = "campaign";

// An asynchronous check's result.
class DependencyTask {
 public:
  struct State;
  explicit DependencyTask(std::shared_ptr<State> s) : s_(std::move(s)) {}
  // Runs `fn` with the finished task on the main thread (the current scene's queue). Throws
  // when there is no scene to deliver to.
  void ContinueWithOnMainThread(std::function<void(const DependencyTask&)> fn) const;
  bool IsCompleted() const;
  DependencyStatus Result() const;  // waits for the check

 private:
  std::shared_ptr<State> s_;
};

struct App {
  static DependencyTask CheckAndFixDependenciesAsync();
};

struct Analytics {
  static void SetAnalyticsCollectionEnabled(bool enabled);
  static void SetUserProperty(const std::string& name, const std::string& value);
  static void SetSessionTimeoutDuration(std::chrono::seconds timeout);
  static void LogEvent(const std::string& name);
};

}  // namespace analytics_sdk

// Settings of the analytics SDK stand-in: the data directory's services.json ("analytics"
// section) and the command line.
struct AnalyticsSdkSettings {
  analytics_sdk::DependencyStatus dependencyStatus = analytics_sdk::DependencyStatus::Available;
  // Reads the "analytics" object of a JSON settings text; on a fault returns false with a
  // message and leaves the settings as they were.
  bool Parse(const std::string& jsonText, std::string& error);
};

struct AnalyticsSdk {
  static void Configure(const AnalyticsSdkSettings& settings);
  static const AnalyticsSdkSettings& settings();
};

}  // namespace pf
