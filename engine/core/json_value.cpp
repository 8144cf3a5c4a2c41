/*
 * Keeps assigned JSON as a fresh immutable copy, so other holders of the old value keep theirs;
 * unassigned reads give null.
 */
#include "engine/core/json_value.hpp"

#include <nlohmann/json.hpp>

namespace pf {

JsonValue& JsonValue::operator=(const nlohmann::json& v) {
  value_ = std::make_shared<const nlohmann::json>(v);
  return *this;
}

bool JsonValue::is_null() const { return !value_ || value_->is_null(); }

JsonValue::operator const nlohmann::json&() const {
  static const nlohmann::json null;
  return value_ ? *value_ : null;
}

}  // namespace pf
