#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace pf {

// The device services the game reads: the clock's local hour, random numbers, internet
// reachability, opening a link, quitting. Deterministic where a run sets them.
struct Platform {
  static void Reset(uint64_t seed);
  // Local clock hour 0..23; a run may fix it (--hour).
  static int LocalHour();
  static void SetFixedHour(int hour);  // < 0: the real clock
  // Random.Range: floats inclusive, integers with an exclusive maximum.
  static float RandomRange(float minInclusive, float maxInclusive);
  static int RandomRange(int minInclusive, int maxExclusive);
  static bool InternetReachable();
  static void SetOffline(bool offline);
  // Opens an http(s) link in the browser without a shell; anything else is refused.
  static bool OpenURL(const std::string& url);
  static void SetOpenUrlHandler(std::function<bool(const std::string&)> handler);
  // A headless run opens no browser: a link it would open becomes a trace record
  // ("link", with its "url") instead. A handler above takes precedence.
  static void SetRecordLinks(bool record);
  static void Quit();
  static bool quitRequested();
  static void ClearQuit();
};

}  // namespace pf
