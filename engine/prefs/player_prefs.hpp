#pragma once
#include <memory>
#include <string>

#include "engine/prefs/store.hpp"

namespace pf {

// The game's persistent integers by key. Every write goes through to the installed store
// before the call returns; there is no cache and no save step.
class PlayerPrefs {
 public:
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key);  // 0 for an absent key
  static int GetInt(const std::string& key, int defaultValue);
  static void SetInt(const std::string& key, int value);
  // Several keys changed together in one transaction (a purchase takes coins and raises a
  // counter): after a crash either all of them are stored or none.
  static void SetInts(const PrefsItems& items);

  // Installs the store in use; null installs a fresh in-memory one.
  static void Use(std::shared_ptr<PrefsStore> store);
  static PrefsStore& Store();
};

}  // namespace pf
