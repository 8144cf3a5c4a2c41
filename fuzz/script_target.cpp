#include <sstream>
#include <string>

#include "app/script.hpp"
#include "fuzz/targets.hpp"

namespace pf::fuzz {

void ScriptInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    app::ParseScript(in);
  } catch (const app::ScriptError&) {
    // Names the line; the run does not start.
  }
}

}  // namespace pf::fuzz
