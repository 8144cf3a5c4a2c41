#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace pf {

// A JSON value kept in a struct that headers of components see, without making them
// include the JSON library: the value lives behind a pointer. Null until assigned.
class JsonValue {
 public:
  JsonValue() = default;
  JsonValue& operator=(const nlohmann::json& v);
  // Holds `v` as it is, without a copy; it must never change.
  JsonValue& operator=(std::shared_ptr<const nlohmann::json> v) {
    value_ = std::move(v);
    return *this;
  }
  bool is_null() const;
  operator const nlohmann::json&() const;

 private:
  std::shared_ptr<const nlohmann::json> value_;  // shared: a copy never changes it
};

}  // namespace pf
