#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

using PrefsItems = std::vector<std::pair<std::string, int>>;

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
  // Every key and value, sorted by key.
  virtual PrefsItems List() = 0;
};

// Keeps values for the life of the object: unit tests, and the fallback when no file can be used.
class MemoryStore : public PrefsStore {
 public:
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
  PrefsItems List() override { return {values_.begin(), values_.end()}; }

 private:
  std::map<std::string, int> values_;
};

}  // namespace pf
