#include "engine/render/render_system.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace pf {

RenderSystem::RenderSystem() = default;
RenderSystem::RenderSystem(std::unique_ptr<RenderBackend> backend) { SetBackend(std::move(backend)); }
RenderSystem::~RenderSystem() {
  textures_.reset();
  backend_.reset();
}

void RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  textures_.reset();
  backend_ = std::move(backend);
  if (backend_) textures_ = std::make_unique<TextureCache>(*backend_);
}

Camera* RenderSystem::MainCamera(const Scene& scene) {
  for (Component* c : scene.liveComponents())
    if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->isActiveAndEnabled() && !cam->gameObject()->isDestroyed())
      return cam;
  return nullptr;
}

void RenderSystem::RenderScene(const Scene& scene, RenderBackend& backend, TextureCache& textures) {
  const float bw = static_cast<float>(backend.width()), bh = static_cast<float>(backend.height());
  if (bw <= 0 || bh <= 0) return;
  Camera* cam = MainCamera(scene);
  Vec2 full[4] = {{0, 0}, {bw, 0}, {bw, bh}, {0, bh}};
  backend.SetClip(0, 0, 0, 0);
  const Color background =
      cam ? Color{cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1} : Color{0, 0, 0, 1};
  // The SDL backend skips it where the backdrop covers the whole output.
  auto* sdl = dynamic_cast<SdlRenderBackend*>(&backend);
  if (sdl) sdl->FillBackground(background);
  else backend.DrawQuad(full, 0, background);
  if (cam && cam->orthographicSize > 0) {
    // World to output pixels goes through the screen's mapping, so that an output of another
    // size than the screen (a capture at twice the size) shows the same view.
    float scaleY = bh / (2 * cam->orthographicSize);
    float scaleX = Screen::width > 0 && Screen::height > 0
                       ? bw / static_cast<float>(Screen::width) * static_cast<float>(Screen::height) /
                             (2 * cam->orthographicSize)
                       : scaleY;
    Vec3 cp = cam->transform().position();
    RenderContext ctx{backend, textures, cp.xy(), scaleX, scaleY, bw, bh,
                      Bounds{{cp.x, cp.y, 0}, {bw / scaleX, bh / scaleY, 0}}, {}};

    // Scratch kept between frames, so that a steady frame allocates nothing. Renderers in
    // sorting order, those of one order as the scene lists them (std::sort on the pair
    // allocates nothing where a stable sort takes a buffer).
    struct Entry {
      int order;
      uint32_t seq;
      const Renderer* r;
    };
    thread_local std::vector<Entry> list;
    thread_local std::vector<PixelRect> masks;
    list.clear();
    masks.clear();
    ctx.masks.swap(masks);
    for (Component* c : scene.liveComponents()) {
      if (!c->isActiveAndEnabled() || c->gameObject()->isDestroyed()) continue;
      if (auto* m = dynamic_cast<const SpriteMask*>(c)) {
        if (m->sprite) ctx.masks.push_back(ctx.ToPixelRect(m->bounds()));
      } else if (auto* r = dynamic_cast<const Renderer*>(c)) {
        list.push_back({r->sortingOrder, static_cast<uint32_t>(list.size()), r});
      }
    }
    std::sort(list.begin(), list.end(),
              [](const Entry& a, const Entry& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    auto each = [&](size_t from, size_t to, bool shadows) {
      for (size_t i = from; i < to; ++i) {
        const Renderer* r = list[i].r;
        try {
          if (shadows) {
            r->DrawShadow(ctx);  // checks its own bounds, only when it casts one
          } else if (r->bounds().Intersects2D(ctx.view)) {
            r->Draw(ctx);
          }
        } catch (const std::exception& e) {
          backend.SetClip(0, 0, 0, 0);
          Log::Error("render: " + r->gameObject()->path() + " " + r->typeName() + ": " + e.what());
        }
      }
    };
    // Within one sorting order the shadows go first, so that no wall's shadow falls on its
    // neighbour's face.
    for (size_t from = 0; from < list.size();) {
      size_t to = from;
      while (to < list.size() && list[to].order == list[from].order) ++to;
      each(from, to, true);
      each(from, to, false);
      from = to;
    }
    ctx.masks.swap(masks);
  }
  backend.SetClip(0, 0, 0, 0);
  RenderLayers::DrawAll(backend);
  backend.SetClip(0, 0, 0, 0);
  if (sdl) sdl->FlushBackground();
}

void RenderSystem::EndFrame() {
  Scene* scene = Scene::Current();
  if (backend_ && scene) RenderScene(*scene, *backend_, *textures_);
  serveCaptures();
}

void RenderSystem::serveCaptures() {
  auto requests = ScreenCapture::TakePending();
  Scene* scene = Scene::Current();
  for (auto& req : requests) {
    std::string error;
    bool ok = false;
    if (auto* sdl = dynamic_cast<SdlRenderBackend*>(backend_.get())) {
      SDL_Surface* shot = sdl->ReadPixels(error);
      if (shot && req.sizeFactor > 1) {
        SDL_Surface* big = SDL_CreateRGBSurfaceWithFormat(0, shot->w * req.sizeFactor, shot->h * req.sizeFactor,
                                                          32, SDL_PIXELFORMAT_RGBA32);
        if (big && SDL_SoftStretchLinear(shot, nullptr, big, nullptr) == 0) {
          SDL_FreeSurface(shot);
          shot = big;
        } else {
          error = std::string("cannot scale the capture: ") + SDL_GetError();
          if (big) SDL_FreeSurface(big);
          SDL_FreeSurface(shot);
          shot = nullptr;
        }
      }
      if (shot) {
        ok = SaveSurfacePng(shot, req.path, error);
        SDL_FreeSurface(shot);
      }
    } else if (scene) {
      // No window: draw this frame offscreen at the requested size.
      ok = RenderSceneToPng(*scene, Screen::width * req.sizeFactor, Screen::height * req.sizeFactor, req.path,
                            error);
    } else {
      error = "no scene to capture";
    }
    if (!ok) Log::Error("screenshot " + req.path + ": " + error);
  }
}

}  // namespace pf
