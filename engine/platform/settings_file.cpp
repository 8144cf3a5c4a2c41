/*
 * Parses a JSON text and moves one named object out of it, reporting malformed input by message
 * and result.
 */
#include "engine/platform/settings_file.hpp"

#include <nlohmann/json.hpp>

namespace pf {

bool ReadSettingsSection(const std::string& jsonText, const char* name, nlohmann::json& section, std::string& error) {
  // With exceptions off, a syntax error yields a discarded value, which is tested next.
  nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  section = nullptr;
  if (!j.contains(name)) return true;
  if (!j[name].is_object()) {
    error = std::string("\"") + name + "\" is not an object";
    return false;
  }
  section = std::move(j[name]);
  return true;
}

}  // namespace pf
