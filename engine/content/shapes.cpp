#include "engine/content/shapes.hpp"

namespace pf {
json ExpandShape(const json&, LoadContext& ctx) { ctx.fail("shapes are not built yet"); }
}  // namespace pf
