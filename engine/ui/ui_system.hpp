#pragma once
#include <memory>
#include <vector>

#include "engine/engine.hpp"
#include "engine/ui/layout.hpp"

namespace pf {
class RenderBackend;
}

namespace pf::ui {

class DrawCache;

// Runs the UI in the frame: pointer presses against the canvases (before the game sees the
// pointer), the immediate-mode pass, the toast queue, and the UI's draw layers (100 canvases,
// 200 immediate-mode boxes, 300 toasts). Add it after the input source.
class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Scene& scene);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static UiSystem* Current() { return EngineContext::Current().uiSystem; }

  // Handles this frame's pointer press and release from Input; a press that lands on the UI
  // is consumed so the world behind does not see it. Advances the toasts.
  void BeginFrame() override;
  // Runs the immediate-mode pass (OnGUI of every component).
  void EndFrame() override;

  // What a pointer at a screen point (pixels, origin bottom left) would hit: the topmost
  // raycast target and the button that takes its presses (on it or an ancestor), if any.
  struct Hit {
    GameObject* object = nullptr;
    Button* button = nullptr;
    explicit operator bool() const { return object != nullptr; }
  };
  Hit HitTest(Vec2 screen) const;
  // The same handling a real pointer gets: a press (true when it landed on the UI), a release
  // (true when it clicked the pressed button), or both at once.
  bool PressAt(Vec2 screen);
  bool ReleaseAt(Vec2 screen);
  bool ClickAt(Vec2 screen);

  // Draw layers; public for offscreen renders and tests.
  void DrawCanvases(RenderBackend& backend);
  void DrawBoxes(RenderBackend& backend);
  void DrawOverlays(RenderBackend& backend);
  // Drops textures made for a backend that is about to go away.
  void ForgetBackend(RenderBackend& backend);

  // A UI object in draw order with its frame (exposed for tests and tools).
  struct Node {
    GameObject* object;
    NodeFrame frame;
  };
  std::vector<Node> Collect(bool pressedLook = false) const;

 private:
  // Collect into `out`; the draw and the hit test keep their lists between frames.
  void collect(bool pressedLook, std::vector<Node>& out) const;
  mutable std::vector<Canvas*> roots_;
  mutable std::vector<Node> hitNodes_;
  std::vector<Node> drawNodes_;
  std::vector<std::pair<const Image*, Color>> tints_;
  // Output-pixel rectangles of the opaque pictures drawn, with the node each is drawn at.
  struct Cover {
    size_t node;
    float x0, y0, x1, y1;
  };
  std::vector<Cover> covers_;
  EngineContext* context_ = &EngineContext::Current();
  Scene& scene_;
  std::weak_ptr<Component> pressed_;
  std::unique_ptr<DrawCache> cache_;
  int layers_[3] = {0, 0, 0};
  int watch_ = 0;
};

}  // namespace pf::ui
