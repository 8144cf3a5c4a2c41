/*
 * Finds game objects the way scripts name them and turns the running scene into one JSON record.
 * Component fields are read by name through the type registry, so many lookups here pass through
 * JSON instead of typed members. Most searches start from BoardInPlay: ResolvePath uses it for
 * "board:" paths and FindComponentOfType looks there before the rest of the scene. DumpState sits
 * on top and combines these lookups with the clock, the stored preferences and the board list of a
 * trace writer. Nothing is cached between calls, so each answer reflects the scene at that moment.
 */
#include "app/state_dump.hpp"

#include "app/trace_writer.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tree_walk.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/render/screen.hpp"
#include "game/game_manager.hpp"

#include "engine/render/camera.hpp"

// The UI toolkit answers where its rectangles are once it is built in.
#include "engine/ui/ui.hpp"
#include "pieces/tags.hpp"

namespace pf::app {
namespace {

using json = nlohmann::json;

// A missing component and an unknown field both come back as JSON null, so callers need a single
// is_null or is_object test and may pass the result of a failed lookup straight in.
json fieldOf(const Component* c, std::string_view name) {
  if (!c) return nullptr;
  const FieldInfo* f = c->type().findField(name);
  return f ? f->dump(*c) : json();
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Each root is walked on its own, so a Stop returned by fn could end only the tree it was returned
// in, not the loop over the roots.
template <class F>
void walkScene(const Scene& scene, F fn) {
  for (auto& r : scene.roots()) WalkLiveTree(static_cast<const GameObject*>(r.get()), fn);
}

// The assignment inside the condition both stores the hit and decides whether to stop. After a
// walk without a match, found holds the null of the last object visited.
Component* componentInSubtree(const GameObject* root, std::string_view typeName) {
  Component* found = nullptr;
  WalkLiveTree(root, [&](const GameObject* o) { return (found = o->GetComponent(typeName)) ? Walk::Stop : Walk::Next; });
  return found;
}

Component* gameManager(const Scene& scene) { return scene.FindComponentByTypeName("GameManager"); }

}  // namespace

// There are two routes: a typed one through GameManager::Instance, and a slower one by type and
// field names. The slower one runs when the instance is absent or belongs to another scene, or
// when its level is gone or has no LevelManager.
GameObject* BoardInPlay(const Scene& scene) {
  // The usual case, in a few comparisons: the game manager of this scene holds a live board.
  if (GameManager* gm = GameManager::Instance; gm && gm->scene() == &scene) {
    GameObject* o = gm->_currentLevel.get();
    if (o && !o->isDestroyed() && o->scene() == &scene && o->GetComponent("LevelManager")) return o;
  }
  // A dumped link is JSON carrying a path, not a pointer, so the board has to be matched by path
  // below. With no link the path stays empty and both path steps are skipped.
  json linked = fieldOf(gameManager(scene), "_currentLevel");
  std::string linkedPath = linked.is_object() ? linked.value("path", "") : "";
  GameObject* last = nullptr;
  GameObject* lastLinked = nullptr;
  for (Component* c : scene.liveComponents()) {
    GameObject* o = c->gameObject();
    if (!o || o->isDestroyed() || c->typeName() != "LevelManager") continue;
    last = o;
    // Boards of the same level share a name; the newest one is the one the link holds.
    if (!linkedPath.empty() && o->path() == linkedPath) lastLinked = o;
  }
  // Order of preference: a LevelManager object at the linked path, then whatever object is at that
  // path, then the last LevelManager object met in the list.
  if (lastLinked) return lastLinked;
  if (!linkedPath.empty())
    if (GameObject* o = scene.Find(linkedPath)) return o;
  return last;
}

GameObject* ResolvePath(const Scene& scene, std::string_view path) {
  constexpr std::string_view kBoard = "board:";
  // substr clamps to the length of the path, so a path shorter than the prefix simply fails to
  // match. For "board:/Pins/A" the part after the prefix is "/Pins/A", and dropping one slash
  // leaves "Pins/A", relative to the board.
  if (path.substr(0, kBoard.size()) == kBoard) {
    GameObject* board = BoardInPlay(scene);
    if (!board) return nullptr;
    std::string_view rel = path.substr(kBoard.size());
    if (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    return board->Find(rel);
  }
  if (path.empty()) return nullptr;
  return scene.Find(path);
}

// The board is searched first because several boards can carry the same component type, and a
// script means the one being played.
Component* FindComponentOfType(const Scene& scene, std::string_view typeName) {
  if (GameObject* board = BoardInPlay(scene))
    if (Component* c = componentInSubtree(board, typeName)) return c;
  return scene.FindComponentByTypeName(typeName);
}

// The test on parent and grandparent comes first because it is cheap; only objects that fail it
// pay for the scan of the game manager's fields.
bool IsTrackedPanel(const GameObject* obj) {
  if (!obj || obj->isTemplate()) return false;
  const GameObject* p = obj->parent();
  if (p && (p->GetComponent("Canvas") || (p->parent() && p->parent()->GetComponent("Canvas")))) return true;
  Component* gm = obj->scene() ? gameManager(*obj->scene()) : nullptr;
  if (!gm) return false;
  std::string path;
  for (auto& f : gm->type().fields) {
    if (!f.setName || !endsWith(f.name, "Panel")) continue;
    json target = f.dump(*gm);
    if (!target.is_object()) continue;
    // The object's own path is built once, and only when some panel field really links an object.
    // Equality is by path, so objects sharing a path are all tracked.
    if (path.empty()) path = obj->path();
    if (target.value("path", "") == path) return true;
  }
  return false;
}

std::vector<GameObject*> TrackedPanels(const Scene& scene) {
  std::vector<GameObject*> out;
  walkScene(scene, [&](const GameObject* o) {
    if (IsTrackedPanel(o)) out.push_back(const_cast<GameObject*>(o));
  });
  return out;
}

std::optional<Vec2> WorldToScreen(const Scene&, Vec2 world) {
  Camera* cam = Camera::main();
  if (!cam) return std::nullopt;
  Vec3 p = cam->WorldToScreenPoint(Vec3{world.x, world.y, 0});
  return Vec2{p.x, p.y};
}

// Matching "Collider" anywhere in the type name accepts every kind of collider without listing
// them. The point returned is the position of the object that carries it.
std::optional<Vec2> ColliderCentre(const GameObject& obj) {
  std::optional<Vec2> found;
  WalkLiveTree(&obj, [&](const GameObject* o) {
    for (auto& c : o->components())
      if (c->typeName().find("Collider") != std::string::npos) {
        found = o->transform.position().xy();
        return Walk::Stop;
      }
    return Walk::Next;
  });
  return found;
}

std::optional<Vec2> ScreenRectCentre(const GameObject& obj) {
  auto* rt = obj.GetComponent<ui::RectTransform>();
  if (!rt) return std::nullopt;
  ui::Rect r = rt->screenRect();
  if (r.width <= 0 || r.height <= 0) return std::nullopt;  // under no canvas
  return r.center();
}

// The components and objects keys appear only when the caller asks for some. A requested name that
// is not found is kept as null, so a reader can tell "not there" from "not asked for".
json DumpState(const Scene& scene, const TraceWriter* trace, const std::vector<std::string>& components,
               const std::vector<std::string>& objects) {
  json st = json::object();
  if (Component* gm = gameManager(scene))
    for (const char* f : {"currentLevelNumber", "levelCoinsGained", "levelSpawnLocation"})
      if (json v = fieldOf(gm, f); !v.is_null()) st[f] = v;
  st["timeScale"] = Time::timeScale.get();

  // The height comes from the Camera's object, or from the CameraScript's object when there is no
  // Camera. With neither, the camera entry is an empty object.
  json camera = json::object();
  Component* camScript = scene.FindComponentByTypeName("CameraScript");
  if (json ty = fieldOf(camScript, "targetPositionY"); !ty.is_null()) camera["targetY"] = ty;
  if (Component* cam = scene.FindComponentByTypeName("Camera"))
    camera["y"] = cam->gameObject()->transform.position().y;
  else if (camScript)
    camera["y"] = camScript->gameObject()->transform.position().y;
  st["camera"] = camera;

  json store = json::object();
  for (auto& [k, v] : PlayerPrefs::Store().List()) store[k] = v;
  st["store"] = store;

  json panels = json::object();
  // Keys are paths, so of several panels with the same path only the last one walked is reported.
  for (GameObject* p : TrackedPanels(scene)) panels[p->path()] = p->activeSelf();
  st["panels"] = panels;

  json balls = json::array();
  const Tag& ballTag = tags::Balls;
  walkScene(scene, [&](const GameObject* o) {
    if (o->tag() != ballTag) return;
    Vec3 p = o->transform.position();
    balls.push_back({{"x", p.x}, {"y", p.y}, {"active", o->activeInHierarchy()}});
  });
  st["balls"] = balls;

  json boards = json::array();
  // Without a trace writer the list is empty, but the key is still present.
  if (trace)
    for (auto& b : trace->boards()) boards.push_back({{"level", b.level}, {"y", b.y}});
  st["boards"] = boards;

  if (!components.empty()) {
    json comps = json::object();
    for (auto& type : components) {
      Component* c = FindComponentOfType(scene, type);
      if (!c) {
        comps[type] = nullptr;
        continue;
      }
      json d = c->type().dumpFields(*c);
      if (!d.is_object()) d = json::object();
      // Written after the dumped fields, so path and enabled replace any field of the component
      // with the same name.
      d["path"] = c->gameObject()->path();
      d["enabled"] = c->enabled();
      comps[type] = d;
    }
    st["components"] = comps;
  }

  if (!objects.empty()) {
    json objs = json::object();
    for (auto& path : objects) {
      GameObject* o = ResolvePath(scene, path);
      if (!o) {
        objs[path] = nullptr;
        continue;
      }
      Vec3 p = o->transform.position();
      json d = {{"active", o->activeInHierarchy()}, {"x", p.x}, {"y", p.y}, {"rotation", o->transform.rotation()}};
      // The first component whose type name ends in "Renderer" supplies enabled; an object without
      // one gets no such key.
      for (auto& c : o->components())
        if (endsWith(c->typeName(), "Renderer")) {
          d["enabled"] = c->enabled();
          break;
        }
      // GetComponent may find nothing here: fieldOf then yields null and the key is left out.
      if (json t = fieldOf(o->GetComponent("Text"), "text"); !t.is_null()) d["text"] = t;
      if (json f = fieldOf(o->GetComponent("Image"), "fillAmount"); !f.is_null()) d["fill"] = f;
      if (json i = fieldOf(o->GetComponent("Button"), "interactable"); !i.is_null()) d["interactable"] = i;
      objs[path] = d;
    }
    st["objects"] = objs;
  }
  return st;
}

}  // namespace pf::app
