#pragma once
#include <string>
#include <vector>

namespace pf {

// Screen captures to PNG files, written at the end of the frame being rendered.
struct ScreenCapture {
  // Queues a capture of this frame at `sizeFactor` times the screen's resolution. Missing
  // folders are created; a file that cannot be written is logged as an error.
  static void CaptureScreenshot(const std::string& path, int sizeFactor = 1);

  struct Request {
    std::string path;
    int sizeFactor;
  };
  // The queued requests, handed over to the renderer.
  static std::vector<Request> TakePending();
};

}  // namespace pf

struct SDL_Surface;

namespace pf {

class Scene;

// Writes a surface as PNG, creating missing folders. False with a message on failure.
bool SaveSurfacePng(SDL_Surface* surface, const std::string& path, std::string& error);
// Renders `scene` as it stands through an offscreen software renderer of w x h pixels and
// writes the PNG. False with a message on failure.
// The scene drawn offscreen at w x h as a new RGBA32 surface (the caller frees it), or nullptr
// with the reason in `error`.
SDL_Surface* RenderSceneOffscreen(const Scene& scene, int w, int h, std::string& error);
bool RenderSceneToPng(const Scene& scene, int w, int h, const std::string& path, std::string& error);

}  // namespace pf
