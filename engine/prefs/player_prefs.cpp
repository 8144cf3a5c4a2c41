#include "engine/prefs/player_prefs.hpp"

#include <algorithm>
#include <climits>

#include "engine/core/context.hpp"
#include "engine/platform/toast.hpp"
#include "engine/platform/trace.hpp"

namespace pf {
namespace {
// The store of the game bound to this thread (engine/core/context.hpp).
std::shared_ptr<PrefsStore>& current() {
  auto& store = EngineContext::Current().prefs.store;
  if (!store) store = std::make_shared<MemoryStore>();
  return store;
}
// Each write call is one transaction; its records share the number, so a reader of the trace
// knows which writes stand or fall together.
int& transactions() { return EngineContext::Current().prefs.transactions; }
bool& toldCannotSave() { return EngineContext::Current().prefs.toldCannotSave; }
void trace(const PrefsItems& items) {
  int tx = ++transactions();
  for (const auto& [key, value] : items) Trace::Record("store", {{"key", key}, {"value", value}, {"tx", tx}});
}
// The player hears once that progress is not being kept, and again only after it was kept
// for a while in between.
void tellWhetherSaving() {
  if (current()->Saving()) {
    toldCannotSave() = false;
  } else if (!toldCannotSave()) {
    toldCannotSave() = true;
    Toast::Show(PlayerPrefs::kCannotSave);
  }
}
}  // namespace

bool PlayerPrefs::HasKey(const std::string& key) { return current()->Has(key); }
int PlayerPrefs::GetInt(const std::string& key) { return GetInt(key, 0); }
int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return current()->Get(key).value_or(defaultValue);
}

// A failed write has already been logged by the store, which keeps the value for the run.
void PlayerPrefs::SetInt(const std::string& key, int value) { SetInts({{key, value}}); }
void PlayerPrefs::SetInts(const PrefsItems& items) {
  current()->SetMany(items);
  trace(items);
  tellWhetherSaving();
}

PrefsItems PlayerPrefs::Update(const std::vector<std::string>& keys, const PrefsChange& change) {
  PrefsItems written;
  current()->Update(keys, change, written);
  if (!written.empty()) trace(written);
  tellWhetherSaving();
  return written;
}

PrefsItems PlayerPrefs::AddInts(const PrefsItems& deltas) {
  std::vector<std::string> keys;
  for (const auto& d : deltas) keys.push_back(d.first);
  // By value: the store may run the change again later.
  return Update(keys, [deltas](const PrefsValues& now) {
    PrefsItems out;
    for (const auto& [key, delta] : deltas) {
      auto it = now.find(key);
      long long sum = 1LL * (it == now.end() ? 0 : it->second) + delta;
      out.emplace_back(key, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    }
    return out;
  });
}

void PlayerPrefs::Retry() {
  current()->Retry();
  tellWhetherSaving();
}

void PlayerPrefs::Use(std::shared_ptr<PrefsStore> store) {
  current() = store ? std::move(store) : std::make_shared<MemoryStore>();
  toldCannotSave() = false;
  transactions() = 0;
  tellWhetherSaving();
}
PrefsStore& PlayerPrefs::Store() { return *current(); }

}  // namespace pf
