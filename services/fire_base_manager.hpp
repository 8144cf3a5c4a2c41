#pragma once
#include "engine/engine.hpp"
#include "engine/sdk/analytics_sdk.hpp"

namespace pf {

namespace ui {
class Text;
}

// Runs the analytics SDK's dependency check at start and, when it passes, applies the SDK's
// settings and reports the integration.
class FireBaseManager : public Component {
 public:
  Link<ui::Text> errorText;
  analytics_sdk::DependencyStatus dependencyStatus = analytics_sdk::DependencyStatus::UnavailableOther;

  void Start() override;
  void OnButtonPress();
  bool isFirebaseInitialized() const { return firebaseInitialized; }

 protected:
  bool firebaseInitialized = false;

 private:
  void OnDependencyCheck(analytics_sdk::DependencyStatus status);
  void InitializeFirebase();
};

}  // namespace pf
