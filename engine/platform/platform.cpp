/*
 * Gives the game its random numbers, local hour, link opening and quit flag, all from one State
 * per engine context. Tests of the real world can be replaced: a fixed hour for the clock, a
 * handler or the trace for the browser.
 */
#include "engine/platform/platform.hpp"

#include <ctime>
#include <random>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/process.hpp"
#include "engine/platform/trace.hpp"

namespace pf {
namespace {
struct State {
  std::mt19937_64 rng{1};
  // Negative means the real clock is used.
  int fixedHour = -1;
  bool offline = false;
  bool quit = false;
  bool recordLinks = false;
  std::function<bool(const std::string&)> openUrl;
};
State& st() { return EngineContext::Current().shared<State>(); }

bool launchBrowser(const std::string& url) {
#ifdef __EMSCRIPTEN__
  // In a page the link opens in a new tab, cut off from this one.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
#endif
  // No shell: the link is one argument of xdg-open.
  SpawnOptions o;
  o.searchPath = true;
  ChildProcess opener({"xdg-open", url}, o);
  if (!opener.started()) {
    Log::Warning("could not start the browser (xdg-open)");
    return false;
  }
  // Reap it without blocking the frame; xdg-open returns quickly.
  opener.Poll();
  return true;
}
}  // namespace

// The same seed replays the same draws. The fixed hour, offline flag and link settings stay as
// they are.
void Platform::Reset(uint64_t seed) {
  st().rng.seed(seed);
  st().quit = false;
}
int Platform::LocalHour() {
  if (st().fixedHour >= 0) return st().fixedHour;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour;
}
void Platform::SetFixedHour(int hour) { st().fixedHour = hour; }
// Scales a draw from 0 to 1: with a = 2 and b = 6, a draw of 0.25 gives 3.
float Platform::RandomRange(float a, float b) {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return static_cast<float>(a + (b - a) * d(st().rng));
}
// b is left out: (0, 3) gives 0, 1 or 2. An empty or reversed range returns a without using up a
// draw.
int Platform::RandomRange(int a, int b) {
  if (b <= a) return a;
  std::uniform_int_distribution<int> d(a, b - 1);
  return d(st().rng);
}
bool Platform::InternetReachable() { return !st().offline; }
void Platform::SetOffline(bool offline) { st().offline = offline; }
bool Platform::OpenURL(const std::string& url) {
  // Matches only at the start and in lower case, and runs before the handler, so that never sees
  // other schemes.
  bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!web) {
    Log::Warning("refused to open a link that is not http or https");
    return false;
  }
  // A handler wins over recording, and recording wins over the browser.
  if (st().openUrl) return st().openUrl(url);
  if (st().recordLinks) {
    Trace::Record("link", {{"url", url}});
    return true;
  }
  return launchBrowser(url);
}
void Platform::SetRecordLinks(bool record) { st().recordLinks = record; }
void Platform::SetOpenUrlHandler(std::function<bool(const std::string&)> handler) {
  st().openUrl = std::move(handler);
}
void Platform::Quit() { st().quit = true; }
bool Platform::quitRequested() { return st().quit; }
void Platform::ClearQuit() { st().quit = false; }

}  // namespace pf
