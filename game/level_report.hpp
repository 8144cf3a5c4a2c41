#pragma once

namespace pf {

enum class LevelOutcome { Started, Completed, Failed };

// Reports that a level started or how it ended: the analytics event the game has always sent
// ("level_start_1.1.1", "level_complete_1.1.1", "level_failed_1.1.1" with "level_index"), and
// the trace's typed `level` record ({"event": "started" | "completed" | "failed", "level": n})
// that tools and tests read instead of matching event names.
void ReportLevel(LevelOutcome outcome, int level);

}  // namespace pf
