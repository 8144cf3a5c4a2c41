#pragma once
// The trace's `hazard` record: what took a ball or spoilt the cup, so that a reader (the
// solver's report) can tell which piece a failure came through. Written only while tracing.
// The same call notes the cause for the player (always): the board marks where it happened and
// the failed panel says what it was (game/fail_mark.hpp).
#include "engine/core/context.hpp"

namespace pf {

class GameObject;

// `event`: "ball" (a ball died on `by`), "blast" (a bomb took the balls in its area), "heart"
// (a heart used a ball up), "cup" (poison or lava `by` reached the end cup), "portal" (poison
// collapsed the portal `by`). `with`: what else took part (the poison of a collapse).
void RecordHazard(const char* event, const GameObject& by, const GameObject* with = nullptr);

// What failed a level, as the player is told it. A portal collapse fails nothing by itself and
// is not noted; a ball used up by a heart never reaches the cup, which fails the main game.
enum class FailCause : int { None = 0, Spikes, Blade, Poison, Acid, Lava, Blast, PoisonInCup, LavaInCup, Heart };

// The cause of a ball's death on `by`, from the balls' hazard table (pieces/balls_script.cpp).
FailCause BallHazardCause(const GameObject& by);

struct FailNotes {
  int cause = 0;     // a FailCause
  float x = 0, y = 0;  // where, in the world (the piece that did it)
  int count = 0;     // notes so far in this game: a watcher tells a new one by it
};

// The last cause noted in this game.
struct LastFail {
  static inline constexpr PerGame<&FailNotes::cause> cause{};
  static inline constexpr PerGame<&FailNotes::x> x{};
  static inline constexpr PerGame<&FailNotes::y> y{};
  static inline constexpr PerGame<&FailNotes::count> count{};
};

// The cause `RecordHazard` notes for an event on `by` (FailCause::None where it fails nothing).
FailCause FailCauseOf(const char* event, const GameObject& by);

}  // namespace pf
