#include "services/toast_message.hpp"

#include <stdexcept>

#include "engine/core/instance.hpp"
#include "engine/platform/toast.hpp"

namespace pf {

PF_REGISTER_COMPONENT(ToastMessage, [](auto& t) { t.field("toastString", &ToastMessage::toastString); });

ToastMessage::Facility ToastMessage::PlatformFacility = &Toast::Show;

namespace {
template <class F>
void LoggedAndRaised(const char* where, F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Log::Error(std::string("ToastMessage.") + where + ": " + e.what());
    throw;
  }
}
}  // namespace

void ToastMessage::Awake() { ClaimSingleInstance(Instance, this); }

void ToastMessage::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void ToastMessage::Start() {
  LoggedAndRaised("Start", [&] { currentActivity = PlatformFacility; });
}

void ToastMessage::showToastOnUiThread(const std::string& text) {
  LoggedAndRaised("showToastOnUiThread", [&] {
    toastString = text;
    if (!currentActivity) throw std::runtime_error("this platform has no toast facility");
    // The request carries its own text, so two quick requests show two messages.
    ShowToast(text);
  });
}

void ToastMessage::ShowToast(const std::string& text) {
  LoggedAndRaised("ShowToast", [&] { currentActivity(text); });
}

}  // namespace pf
