/*
 * Turns a level outcome into one analytics event and one trace record, both carrying the level
 * number.
 */
#include "game/level_report.hpp"

#include <nlohmann/json.hpp>

#include "engine/platform/analytics.hpp"
#include "engine/platform/trace.hpp"

namespace pf {

void ReportLevel(LevelOutcome outcome, int level) {
  // Both tables are indexed by the enum's value, so their order must follow LevelOutcome.
  static constexpr const char* kEvents[] = {"level_start_1.1.1", "level_complete_1.1.1", "level_failed_1.1.1"};
  static constexpr const char* kRecords[] = {"started", "completed", "failed"};
  int i = static_cast<int>(outcome);
  Analytics::CustomEvent(kEvents[i], {{"level_index", level}});
  Trace::Record("level", {{"event", kRecords[i]}, {"level", level}});
}

}  // namespace pf
