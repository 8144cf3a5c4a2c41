#pragma once
#include <memory>
#include <string>
#include <vector>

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
  // Reads the keys and writes what `change` makes of them in one transaction: no other writer
  // can come between (a balance read here and written there would lose its coins). Returns
  // the items written. `change` may run again later (when another process held the lock or
  // the disk was full), so it captures what it needs by value.
  static PrefsItems Update(const std::vector<std::string>& keys, const PrefsChange& change);
  // Adds each delta to its key's value (absent: 0) in one transaction, stopping at the bounds
  // of int. Returns the new values.
  static PrefsItems AddInts(const PrefsItems& deltas);
  // Writes again what had to wait for another process's lock; the session calls it each frame.
  static void Retry();

  // The toast shown when progress cannot be saved (once, until saving works again).
  static constexpr const char* kCannotSave = "Progress cannot be saved";

  // Installs the store in use; null installs a fresh in-memory one.
  static void Use(std::shared_ptr<PrefsStore> store);
  static PrefsStore& Store();
};

}  // namespace pf
