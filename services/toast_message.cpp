/*
 * Passes a text to the platform's toast function. Start has to run before a request, since it
 * copies PlatformFacility into currentActivity, which the requests call. Each step runs through
 * Logged, which labels it with its method's name.
 */
#include "services/toast_message.hpp"

#include <stdexcept>

#include "engine/core/instance.hpp"
#include "engine/platform/toast.hpp"

namespace pf {

PF_REGISTER_COMPONENT(ToastMessage, [](auto& t) { t.field("toastString", &ToastMessage::toastString); });

ToastMessage::Facility ToastMessage::PlatformFacility = &Toast::Show;

namespace {
template <class F>
void Logged(const char* where, F&& body) {
  LoggedAndRaised(std::string("ToastMessage.") + where, body);
}
}  // namespace

void ToastMessage::Awake() { ClaimSingleInstance(Instance, this); }

void ToastMessage::OnDestroy() {
  // Only the registered instance clears the pointer, so destroying another one leaves the
  // registration intact.
  if (Instance == this) Instance = nullptr;
}

void ToastMessage::Start() {
  Logged("Start", [&] { currentActivity = PlatformFacility; });
}

void ToastMessage::showToastOnUiThread(const std::string& text) {
  Logged("showToastOnUiThread", [&] {
    toastString = text;
    if (!currentActivity) throw std::runtime_error("this platform has no toast facility");
    // The request carries its own text, so two quick requests show two messages.
    ShowToast(text);
  });
}

void ToastMessage::ShowToast(const std::string& text) {
  Logged("ShowToast", [&] { currentActivity(text); });
}

}  // namespace pf
