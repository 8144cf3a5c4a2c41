/*
 * Queues screenshot requests during a frame and turns surfaces into PNG files. At the end of the
 * frame RenderSystem takes the queue; an SDL backend's pixels go straight to the PNG writer, while
 * a run without one draws the scene again offscreen. Failures come back as false or nullptr with
 * the reason in the caller's error string.
 */
#include "engine/render/screenshot.hpp"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <filesystem>
#include <system_error>

#include "engine/core/context.hpp"
#include "engine/platform/output_guard.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

namespace pf {

namespace {
struct Requests {
  std::vector<ScreenCapture::Request> pending;
};
// The queue belongs to the current engine context, so a request must be queued and taken under the
// same one.
std::vector<ScreenCapture::Request>& pending() { return EngineContext::Current().shared<Requests>().pending; }
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path, int sizeFactor) {
  // A factor of 0 or -3 becomes 1, the plain screen size.
  pending().push_back({path, sizeFactor < 1 ? 1 : sizeFactor});
}

std::vector<ScreenCapture::Request> ScreenCapture::TakePending() {
  std::vector<Request> out;
  // Swapping empties the queue, so no request is served twice.
  out.swap(pending());
  return out;
}

// The surface stays the caller's to free, whatever the result.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "empty file name";
    return false;
  }
  // Asked before any folder is created, so a refused path leaves nothing on disk.
  if (std::string refusal = OutputGuard::Refusal(path); !refusal.empty()) {
    error = "will not write the picture there: " + refusal;
    return false;
  }
  std::filesystem::path p(path);
  if (p.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    if (ec) {
      error = "cannot create folder " + p.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
#ifdef __EMSCRIPTEN__
  (void)surface;
  error = "PNG files are not written in the browser; use the browser's own screenshot";
  return false;
#else
  SDL_RWops* out = SDL_RWFromFile(path.c_str(), "wb");
  if (!out) {
    error = std::string("cannot write ") + path + ": " + SDL_GetError();
    return false;
  }
  // Closing flushes what is buffered: on a full disk that is where the write fails, and the
  // file must not pass as written.
  bool saved = IMG_SavePNG_RW(surface, out, 0) == 0;
  if (!saved) error = std::string("cannot write ") + path + ": " + IMG_GetError();
  // The close comes first in the condition so that it also runs after a failed save, whose message
  // is then kept.
  if (SDL_RWclose(out) != 0 && saved) {
    saved = false;
    error = std::string("cannot write all of ") + path + " (disk full?)";
  }
  return saved;
#endif
}

SDL_Surface* RenderSceneOffscreen(const Scene& scene, int w, int h, std::string& error) {
  if (w <= 0 || h <= 0) {
    error = "offscreen size must be positive";
    return nullptr;
  }
  // SDL's software renderer samples textures at the nearest texel, where a window's renderer
  // filters them: drawn at twice the size and averaged down, the picture matches the window's.
  const int ss = 2;
  SDL_Surface* big = nullptr;
  {
    // A 540x960 picture is drawn at 1080x1920. The cache refers to the backend, so it is declared
    // later and destroyed first; the surface read back outlives both.
    auto backend = SdlRenderBackend::CreateOffscreen(w * ss, h * ss);
    TextureCache textures(*backend);
    RenderSystem::RenderScene(scene, *backend, textures);
    big = backend->ReadPixels(error);
  }
  if (!big) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!out || SDL_SoftStretchLinear(big, nullptr, out, nullptr) != 0) {
    error = std::string("cannot scale the offscreen picture: ") + SDL_GetError();
    if (out) SDL_FreeSurface(out);
    out = nullptr;
  }
  SDL_FreeSurface(big);
  return out;
}

bool RenderSceneToPng(const Scene& scene, int w, int h, const std::string& path, std::string& error) {
  // CreateOffscreen throws when SDL gives it no surface or renderer; here that becomes false with
  // a message.
  try {
    SDL_Surface* shot = RenderSceneOffscreen(scene, w, h, error);
    if (!shot) return false;
    bool ok = SaveSurfacePng(shot, path, error);
    SDL_FreeSurface(shot);
    return ok;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace pf
