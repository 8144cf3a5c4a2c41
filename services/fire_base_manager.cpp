/*
 * Starts the analytics SDK's dependency check and handles its result in a main-thread callback,
 * where it is safe to write to the UI text. An Available status leads to the SDK settings and a
 * success event; any other status is only reported. Both outcomes go to the log and to errorText.
 */
#include "services/fire_base_manager.hpp"

#include <chrono>

#include "engine/ui/ui.hpp"

namespace pf {

PF_REGISTER_COMPONENT(FireBaseManager, [](auto& t) {
  t.field("errorText", &FireBaseManager::errorText);
  t.op("OnButtonPress", &FireBaseManager::OnButtonPress);
});

void FireBaseManager::Start() {
  try {
    // The check can finish after this component is gone. Holding only a weak reference neither
    // keeps it alive nor lets the callback touch a destroyed object.
    std::weak_ptr<Component> weak = sharedSelf();
    analytics_sdk::App::CheckAndFixDependenciesAsync().ContinueWithOnMainThread(
        [weak](const analytics_sdk::DependencyTask& task) {
          if (auto self = weak.lock()) static_cast<FireBaseManager*>(self.get())->OnDependencyCheck(task.Result());
        });
  } catch (...) {
  }
}

void FireBaseManager::OnDependencyCheck(analytics_sdk::DependencyStatus status) {
  dependencyStatus = status;
  if (dependencyStatus == analytics_sdk::DependencyStatus::Available) {
    InitializeFirebase();
    analytics_sdk::Analytics::LogEvent("successIntegration");
    Log::Info("successIntegration");
    errorText->text = "successIntegration";
  } else {
    std::string message =
        std::string("Could not resolve all Firebase dependencies: ") + analytics_sdk::StatusName(dependencyStatus);
    Log::Error(message);
    Log::Info(message);
    errorText->text = message;
  }
}

void FireBaseManager::InitializeFirebase() {
  try {
    analytics_sdk::Analytics::SetAnalyticsCollectionEnabled(true);
    analytics_sdk::Analytics::SetUserProperty(analytics_sdk::UserPropertySignUpMethod, "Google");
    analytics_sdk::Analytics::SetUserProperty(analytics_sdk::ParameterCampaign, "Google");
    analytics_sdk::Analytics::SetSessionTimeoutDuration(std::chrono::hours(0) + std::chrono::minutes(30) +
                                                        std::chrono::seconds(0));
    // Set last, so the flag stays false when one of the SDK calls above throws.
    firebaseInitialized = true;
  } catch (...) {
  }
}

void FireBaseManager::OnButtonPress() {
  try {
    // Written before the event is logged, so the press still shows if the SDK throws.
    errorText->text = "FireBase Button Pressed";
    analytics_sdk::Analytics::LogEvent("FireBase Button Pressed");
    Log::Info("FireBaseButtonPressed");
  } catch (...) {
  }
}

}  // namespace pf
