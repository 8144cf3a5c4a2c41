#pragma once
// The trace's `hazard` record: what took a ball or spoilt the cup, so that a reader (the
// solver's report) can tell which piece a failure came through. Written only while tracing.
namespace pf {

class GameObject;

// `event`: "ball" (a ball died on `by`), "blast" (a bomb took the balls in its area), "heart"
// (a heart used a ball up), "cup" (poison or lava `by` reached the end cup), "portal" (poison
// collapsed the portal `by`). `with`: what else took part (the poison of a collapse).
void RecordHazard(const char* event, const GameObject& by, const GameObject* with = nullptr);

}  // namespace pf
