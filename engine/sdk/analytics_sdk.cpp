/*
 * Answers an SDK-style dependency check with a configured status and passes settings and events on
 * to pf::Analytics::Write under the "sdk" channel. The status lives in one SdkSettings per engine
 * context, guarded by its mutex. Configure must therefore run before CheckAndFixDependenciesAsync,
 * which copies the status when it starts the worker. The returned task shares a State that joins
 * the worker before its result is read, and a continuation travels through the current scene's
 * main-thread queue.
 */
#include "engine/sdk/analytics_sdk.hpp"

#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "engine/core/context.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/analytics.hpp"
#include "engine/platform/settings_file.hpp"

namespace pf {
namespace {
// Indexed by the numeric value of DependencyStatus, so the order must match the enum: index 3 is
// UnavailableMissing. Parse also lists these names in its error message.
constexpr const char* kNames[] = {"Available",
                                  "UnavailableDisabled",
                                  "UnavailableInvalid",
                                  "UnavailableMissing",
                                  "UnavailablePermission",
                                  "UnavailableUpdateRequired",
                                  "UnavailableUpdating",
                                  "UnavailableOther"};
constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);

struct SdkSettings {
  std::mutex mu;
  AnalyticsSdkSettings settings;
};
SdkSettings& sdk() { return EngineContext::Current().shared<SdkSettings>(); }
}  // namespace

namespace analytics_sdk {

const char* StatusName(DependencyStatus status) {
  int i = static_cast<int>(status);
  return i >= 0 && i < kCount ? kNames[i] : "UnavailableOther";
}
bool ParseStatus(const std::string& name, DependencyStatus& out) {
  for (int i = 0; i < kCount; ++i)
    if (name == kNames[i]) {
      out = static_cast<DependencyStatus>(i);
      return true;
    }
  return false;
}

// Shared by the copies of a task. call_once lets several of them ask for the join, even from
// different threads, while the thread is joined once. The destructor joins too, because destroying
// a joinable std::thread ends the program.
struct DependencyTask::State {
  std::thread worker;
  std::once_flag joined;
  DependencyStatus result = DependencyStatus::UnavailableOther;
  void join() {
    std::call_once(joined, [this] {
      if (worker.joinable()) worker.join();
    });
  }
  ~State() { join(); }
};

DependencyTask App::CheckAndFixDependenciesAsync() {
  auto s = std::make_shared<DependencyTask::State>();
  // Copied under the lock, so the worker never touches the settings and a later Configure does not
  // change a check already started.
  DependencyStatus configured;
  {
    std::lock_guard lock(sdk().mu);
    configured = sdk().settings.dependencyStatus;
  }
  // The state outlives the worker: it joins it before it goes.
  auto* raw = s.get();
#ifdef __EMSCRIPTEN__
  raw->result = configured;  // one thread in the browser: the check answers at once
#else
  // The raw pointer is deliberate: a worker holding the shared pointer could drop the last
  // reference and end up joining itself.
  s->worker = std::thread([raw, configured] { raw->result = configured; });
#endif
  return DependencyTask(s);
}

bool DependencyTask::IsCompleted() const {
  // Joining is how the result becomes visible to this thread; the check itself is instant.
  s_->join();
  return true;
}
DependencyStatus DependencyTask::Result() const {
  s_->join();
  return s_->result;
}

void DependencyTask::ContinueWithOnMainThread(std::function<void(const DependencyTask&)> fn) const {
  Scene* scene = Scene::Current();
  if (!scene) throw std::logic_error("analytics SDK: no main thread to continue on");
  auto s = s_;
  // The queued closure owns a reference to the state, so the caller may discard its task before
  // the queue runs.
  scene->mainThread().Post([s, fn = std::move(fn)] {
    s->join();
    fn(DependencyTask(s));
  });
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
  pf::Analytics::Write("sdk", "analytics_collection_enabled", {{"enabled", enabled}}, "setting");
}
void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
  pf::Analytics::Write("sdk", "user_property", {{"name", name}, {"value", value}}, "setting");
}
void Analytics::SetSessionTimeoutDuration(std::chrono::seconds timeout) {
  pf::Analytics::Write("sdk", "session_timeout", {{"seconds", timeout.count()}}, "setting");
}
void Analytics::LogEvent(const std::string& name) { pf::Analytics::Write("sdk", name, nlohmann::json::object()); }

}  // namespace analytics_sdk

bool AnalyticsSdkSettings::Parse(const std::string& jsonText, std::string& error) {
  nlohmann::json a;
  if (!ReadSettingsSection(jsonText, "analytics", a, error)) return false;
  if (a.is_null()) return true;
  // Changes go to a copy that is committed after the loop, so a fault found at a later key leaves
  // the current settings untouched.
  AnalyticsSdkSettings next = *this;
  for (auto it = a.begin(); it != a.end(); ++it) {
    if (it.key() != "dependencyStatus") {
      error = "unknown setting \"analytics." + it.key() + "\"";
      return false;
    }
    if (!it.value().is_string() || !analytics_sdk::ParseStatus(it.value().get<std::string>(), next.dependencyStatus)) {
      error = "\"analytics.dependencyStatus\" must be one of";
      for (const char* n : kNames) error += std::string(" ") + n;
      return false;
    }
  }
  *this = next;
  return true;
}

void AnalyticsSdk::Configure(const AnalyticsSdkSettings& settings) {
  std::lock_guard lock(sdk().mu);
  sdk().settings = settings;
}
const AnalyticsSdkSettings& AnalyticsSdk::settings() {
  std::lock_guard lock(sdk().mu);
  return sdk().settings;
}

}  // namespace pf
