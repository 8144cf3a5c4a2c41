#pragma once
#include <memory>

#include "engine/engine.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/render_context.hpp"

namespace pf {

class Camera;

// Draws the frame at the end of every frame when it has a backend: the camera's background,
// the world renderers by sorting order (then creation order), then the render layers (UI,
// immediate boxes, overlays). Without a backend (headless) it draws nothing, but still
// serves queued screenshots through an offscreen software renderer.
class RenderSystem : public EngineSystem {
 public:
  RenderSystem();
  explicit RenderSystem(std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;

  void SetBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend* backend() const { return backend_.get(); }
  // Sprite textures on the current backend (nullptr without one), for other drawing code.
  TextureCache* textures() const { return textures_.get(); }

  void EndFrame() override;

  // One frame of `scene` as it stands into `backend`. Reads the scene only.
  static void RenderScene(const Scene& scene, RenderBackend& backend, TextureCache& textures);
  // The first active, enabled camera of `scene`.
  static Camera* MainCamera(const Scene& scene);

 private:
  void serveCaptures();
  std::unique_ptr<RenderBackend> backend_;
  std::unique_ptr<TextureCache> textures_;  // after the backend: destroyed first
};

}  // namespace pf
