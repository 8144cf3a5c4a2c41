#pragma once
#include "engine/ui/ui.hpp"

namespace pf::ui {

// An object's rectangle in its own local units and the mapping of those units to screen
// pixels (origin bottom left).
struct NodeFrame {
  Rect rect;
  Affine toScreen;
};

// The frame of a canvas root: the whole screen in reference units.
NodeFrame CanvasFrame(const Canvas& canvas);
// The frame of `child` inside its parent's frame. An object without a RectTransform takes
// its parent's frame unchanged; a nested canvas starts afresh.
NodeFrame ChildFrame(const NodeFrame& parent, const GameObject& child);
// Walks up to the nearest canvas; false when there is none.
bool ResolveFrame(const GameObject* obj, NodeFrame& out);
// Screen-space bounding box of a local rectangle.
Rect BoundingBox(const Rect& local, const Affine& toScreen);

}  // namespace pf::ui
