#include "engine/render/screenshot.hpp"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <filesystem>
#include <system_error>

#include "engine/render/render_system.hpp"
#include "engine/render/sdl_backend.hpp"

namespace pf {

namespace {
std::vector<ScreenCapture::Request>& pending() {
  static std::vector<ScreenCapture::Request> p;
  return p;
}
}  // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path, int sizeFactor) {
  pending().push_back({path, sizeFactor < 1 ? 1 : sizeFactor});
}

std::vector<ScreenCapture::Request> ScreenCapture::TakePending() {
  std::vector<Request> out;
  out.swap(pending());
  return out;
}

bool SaveSurfacePng(SDL_Surface* surface, const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "empty file name";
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
  if (IMG_SavePNG(surface, path.c_str()) != 0) {
    error = std::string("cannot write ") + path + ": " + IMG_GetError();
    return false;
  }
  return true;
#endif
}

bool RenderSceneToPng(const Scene& scene, int w, int h, const std::string& path, std::string& error) {
  try {
    auto backend = SdlRenderBackend::CreateOffscreen(w, h);
    SDL_Surface* shot = nullptr;
    {
      TextureCache textures(*backend);
      RenderSystem::RenderScene(scene, *backend, textures);
      shot = backend->ReadPixels(error);
    }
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
