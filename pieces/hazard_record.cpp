/*
 * Turns a hazard event into a fail cause, keeps the latest one in the game's LastFail values and,
 * while tracing, writes a record as well. FailCauseOf settles blasts, hearts and cups by itself
 * and leaves ball deaths to the balls' table.
 */
#include "pieces/hazard_record.hpp"

#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"
#include "engine/platform/trace.hpp"
#include "pieces/tags.hpp"

namespace pf {

FailCause FailCauseOf(const char* event, const GameObject& by) {
  if (std::strcmp(event, "blast") == 0) return FailCause::Blast;
  if (std::strcmp(event, "heart") == 0) return FailCause::Heart;
  if (std::strcmp(event, "cup") == 0) {
    if (by.CompareTag(tags::Poison)) return FailCause::PoisonInCup;
    if (by.CompareTag(tags::Lava)) return FailCause::LavaInCup;
    return FailCause::None;
  }
  if (std::strcmp(event, "ball") != 0) return FailCause::None;
  return BallHazardCause(by);  // the balls' hazard table names it
}

void RecordHazard(const char* event, const GameObject& by, const GameObject* with) {
  // An event without a cause, such as "portal", leaves the last note untouched but can still reach
  // the trace below.
  if (FailCause cause = FailCauseOf(event, by); cause != FailCause::None) {
    Vec3 at = by.transform.position();
    LastFail::cause = static_cast<int>(cause);
    LastFail::x = at.x;
    LastFail::y = at.y;
    LastFail::count += 1;
  }
  if (!Trace::Enabled()) return;
  nlohmann::json r = {{"event", event}, {"tag", by.tag().name()}, {"path", by.path()}};
  if (with) r["with"] = with->path();
  Trace::Record("hazard", std::move(r));
}

}  // namespace pf
