#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace pf {
class GameObject;
class Scene;
class Component;
}  // namespace pf

namespace pf::app {

class TraceWriter;

// ---- finding things the way scripts name them ----

// The board in play: the object the game manager holds as `_currentLevel`, else the
// last-created object with a LevelManager. nullptr when there is none.
GameObject* BoardInPlay(const Scene& scene);
// A "/"-separated path of object names from a root, or "board:REL" under the board in play
// ("board:" alone is the board itself). nullptr when nothing is there.
GameObject* ResolvePath(const Scene& scene, std::string_view path);
// The first component of a registered type: the one on the board in play where there is
// one, else the first live one.
Component* FindComponentOfType(const Scene& scene, std::string_view typeName);

// UI panels whose activation the trace follows: children and grandchildren of an object
// with a Canvas, and every object the game manager links in a field ending in "Panel".
bool IsTrackedPanel(const GameObject* obj);
std::vector<GameObject*> TrackedPanels(const Scene& scene);

// ---- where things are on screen ----

// World point to screen pixels (origin bottom left) through the main camera.
std::optional<Vec2> WorldToScreen(const Scene& scene, Vec2 world);
// Centre of the first collider on `obj` or below it, where it stands now.
std::optional<Vec2> ColliderCentre(const GameObject& obj);
// Centre of a UI element's screen rectangle, in screen pixels.
std::optional<Vec2> ScreenRectCentre(const GameObject& obj);

// ---- the state record ----

nlohmann::json DumpState(const Scene& scene, const TraceWriter* trace,
                         const std::vector<std::string>& components,
                         const std::vector<std::string>& objects);

}  // namespace pf::app
