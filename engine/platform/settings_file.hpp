#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pf {

// One section of the data directory's services.json, which the stand-ins of the ads and
// analytics SDKs each read: false (with `error`) when the text is not a JSON object or the
// section is not one; true with `section` left null when the text has no such section.
bool ReadSettingsSection(const std::string& jsonText, const char* name, nlohmann::json& section, std::string& error);

}  // namespace pf
