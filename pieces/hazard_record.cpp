#include "pieces/hazard_record.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"
#include "engine/platform/trace.hpp"

namespace pf {

void RecordHazard(const char* event, const GameObject& by, const GameObject* with) {
  if (!Trace::Enabled()) return;
  nlohmann::json r = {{"event", event}, {"tag", by.tag().name()}, {"path", by.path()}};
  if (with) r["with"] = with->path();
  Trace::Record("hazard", std::move(r));
}

}  // namespace pf
