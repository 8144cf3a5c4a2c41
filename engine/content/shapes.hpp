#pragma once
#include "engine/core/registry.hpp"

namespace pf {

// Expands an authoring shape ({"kind": "wall" | "pipe" | "box" | "circle", ...}) into the
// component objects ({"type": ..., fields...}) that the loader adds to the shape's object.
// Pure: reads only `shape`; faults are ContentErrors at ctx.jsonPath (the shape) or below it.
json ExpandShape(const json& shape, LoadContext& ctx);

}  // namespace pf
