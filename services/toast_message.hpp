#pragma once
#include <string>

#include "engine/engine.hpp"

namespace pf {

// Short messages to the player through the platform's toast facility (on the desktop the
// window's toast overlay). Placed on a scene object by the content; one instance survives
// scene loads.
class ToastMessage : public Component {
 public:
  using Facility = void (*)(const std::string& text);

  static inline constexpr InstanceSlot<ToastMessage> Instance{};  // of the bound engine context
  // The platform's toast facility; null on a platform that has none.
  static Facility PlatformFacility;

  std::string toastString;
  // Where toasts are shown, taken from the platform when the component starts; stays empty
  // without a facility, and every request is then an error.
  Facility currentActivity = nullptr;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void showToastOnUiThread(const std::string& text);

 private:
  void ShowToast(const std::string& text);
};

}  // namespace pf
