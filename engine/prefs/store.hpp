#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

using PrefsItems = std::vector<std::pair<std::string, int>>;
// The stored values of some keys (absent keys left out), and what to write given them.
using PrefsValues = std::map<std::string, int>;
using PrefsChange = std::function<PrefsItems(const PrefsValues& current)>;

// Where PlayerPrefs keeps its integers. Implementations never throw on a failed write: they
// log it, keep the value for the run and report false, so game code carries on.
class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  virtual bool Has(const std::string& key) = 0;
  virtual std::optional<int> Get(const std::string& key) = 0;
  // True once the value is durably stored.
  virtual bool Set(const std::string& key, int value) = 0;
  // All items in one transaction: either every one is stored or none is.
  virtual bool SetMany(const PrefsItems& items) = 0;
  // Reads `keys` and writes what `change` makes of them in one transaction, so that no other
  // writer (another process) comes between the read and the write. `written` gets the items
  // written (none when `change` returns none). True once they are durably stored.
  virtual bool Update(const std::vector<std::string>& keys, const PrefsChange& change, PrefsItems& written) = 0;
  // Every key and value, sorted by key.
  virtual PrefsItems List() = 0;
  // Tries again the writes that had to wait (another process held the lock); called every frame.
  virtual void Retry() {}
  // False once a write could not be stored (or the store is only in memory).
  virtual bool Saving() const { return true; }
};

// Keeps values for the life of the object: unit tests, and the fallback when no file can be used.
class MemoryStore : public PrefsStore {
 public:
  MemoryStore() = default;
  // A stand-in for a store on disk that could not be used: Saving() says the values are lost
  // at exit.
  explicit MemoryStore(bool standIn) : standIn_(standIn) {}
  bool Saving() const override { return !standIn_; }
  bool Has(const std::string& key) override { return values_.count(key) != 0; }
  std::optional<int> Get(const std::string& key) override {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  bool Set(const std::string& key, int value) override {
    values_[key] = value;
    return true;
  }
  bool SetMany(const PrefsItems& items) override {
    for (const auto& [k, v] : items) values_[k] = v;
    return true;
  }
  bool Update(const std::vector<std::string>& keys, const PrefsChange& change, PrefsItems& written) override {
    PrefsValues current;
    for (const auto& k : keys)
      if (auto it = values_.find(k); it != values_.end()) current[k] = it->second;
    written = change(current);
    return SetMany(written);
  }
  PrefsItems List() override { return {values_.begin(), values_.end()}; }

 private:
  std::map<std::string, int> values_;
  bool standIn_ = false;
};

}  // namespace pf
