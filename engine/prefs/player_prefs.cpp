#include "engine/prefs/player_prefs.hpp"

#include "engine/platform/trace.hpp"

namespace pf {
namespace {
std::shared_ptr<PrefsStore>& current() {
  static std::shared_ptr<PrefsStore> store = std::make_shared<MemoryStore>();
  return store;
}
void trace(const std::string& key, int value) {
  Trace::Record("store", {{"key", key}, {"value", value}});
}
}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) { return current()->Has(key); }
int PlayerPrefs::GetInt(const std::string& key) { return GetInt(key, 0); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return current()->Get(key).value_or(defaultValue);
}

// A failed write has already been logged by the store, which keeps the value for the run.
void PlayerPrefs::SetInt(const std::string& key, int value) {
  current()->Set(key, value);
  trace(key, value);
}
void PlayerPrefs::SetInts(const PrefsItems& items) {
  current()->SetMany(items);
  for (const auto& [k, v] : items) trace(k, v);
}

void PlayerPrefs::Use(std::shared_ptr<PrefsStore> store) {
  current() = store ? std::move(store) : std::make_shared<MemoryStore>();
}
PrefsStore& PlayerPrefs::Store() { return *current(); }

}  // namespace pf
