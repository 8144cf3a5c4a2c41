#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/backend.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;

namespace pf {
namespace soft {
struct Target;
}

// SDL's software renderer shows its picture through the window's framebuffer, which SDL hands
// to OpenGL where a GL driver exists; on a GL that itself draws on the CPU (llvmpipe) that
// costs more than the drawing. Where the software renderer is asked for (SDL_RENDER_DRIVER),
// the window system's own shared-memory framebuffer is used instead. Call before creating the
// renderer; SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
void UseNativeFramebufferForSoftware();

// The renderer on SDL: a window's renderer, or SDL's software renderer drawing into an
// offscreen surface (needs no display and no video subsystem).
class SdlRenderBackend : public RenderBackend {
 public:
  // Draws through `renderer`, which the caller keeps alive and destroys.
  explicit SdlRenderBackend(SDL_Renderer* renderer);
  // A software renderer on a new w x h surface of an SDL pixel format (0: ARGB8888); throws
  // std::runtime_error when SDL fails.
  static std::unique_ptr<SdlRenderBackend> CreateOffscreen(int w, int h, uint32_t format = 0);
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  int width() const override;
  int height() const override;
  TextureId CreateTexture(int w, int h, const uint8_t* rgba) override;
  void UpdateTexture(TextureId tex, const uint8_t* rgba) override;
  void DestroyTexture(TextureId tex) override;
  void DrawTriangles(const RenderVertex* v, int count, const int* indices, int indexCount,
                     TextureId tex) override;
  void SetClip(int x, int y, int w, int h) override;

  // Drawing goes into this rectangle of the render target (the letterboxed viewport);
  // width() and height() then report its size. w <= 0: the whole target.
  void SetViewport(int x, int y, int w, int h);
  // Fills the whole target, outside the viewport too; the bar under the viewport with `below`.
  void ClearTarget(Color c, Color below);
  void ClearTarget(Color c) { ClearTarget(c, c); }
  // Fills only what lies outside the viewport (the letterbox bars), the one under it with
  // `below`; the whole target when no viewport is set. For a frame that paints all of the
  // viewport anyway.
  void ClearBars(Color c, Color below);
  void ClearBars(Color c) { ClearBars(c, c); }
  // The pixels of the viewport as a new RGBA32 surface (the caller frees it), or nullptr
  // with SDL's error in `error`.
  SDL_Surface* ReadPixels(std::string& error);
  SDL_Renderer* renderer() const { return renderer_; }
  // The offscreen surface drawn into (nullptr on a window's renderer).
  SDL_Surface* target() const { return surface_; }
  // An opaque colour under the whole output, held back until the next drawing: an opaque
  // picture covering the whole output (the backdrop) hides it, so it is never filled.
  void FillBackground(Color c);
  // Fills a background still held back (nothing has covered it); the end of each frame.
  void FlushBackground();

 private:
  struct Tex {
    SDL_Texture* texture;
    int w, h;
    bool opaque;  // every texel fully opaque: drawn untinted, it needs no blending
    // A big opaque picture drawn at another size every frame (a backdrop), scaled once.
    SDL_Texture* scaled = nullptr;
    int scaledW = 0, scaledH = 0;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    // Halved copies for drawing it smaller on the own target (level 1, 2, ...), made when first needed.
    struct Level {
      std::vector<uint8_t> rgba;
      int w, h;
    };
    std::vector<Level> mips;
    // Copies scaled to a size it is drawn at, upright, frame after frame (a card, a button),
    // made as SDL's own scaled blit makes its scratch copy, so that a frame's blit is a plain
    // one; made when a size is asked twice in a row, dropped when unused for a while.
    struct Sized {
      SDL_Texture* texture;
      int w, h, srcX, srcY, srcW, srcH;
      int64_t used;
    };
    std::vector<Sized> sized;
    int askW = 0, askH = 0, askX = 0, askY = 0, askSrcW = 0, askSrcH = 0;
    int64_t askFrame = -2;
  };
  static void dropScaled(Tex& t);
  static void dropCopies(Tex& t);  // dropScaled and every sized copy
  // The sized copy of `t` for a blit of `src` into w x h, or nullptr (not asked in a row yet).
  SDL_Texture* sizedCopy(Tex& t, const SDL_Rect& src, int w, int h);
  bool softwareBlit(const RenderVertex* v, int count, const int* idx, int n, Tex& t);
  bool fillRect(const RenderVertex* v, int count, const int* idx, int n);
  // Triangles drawn by soft_raster straight into `surface` (ownSurface()); false where that
  // cannot be done (a render target set, a pixel format not of 32 bits, a texture that cannot
  // be read), and SDL draws them.
  bool drawOwn(SDL_Surface* surface, const RenderVertex* v, int count, const int* idx, int n, Tex* t);
  // What drawOwn draws into: the offscreen surface, or the window's framebuffer that SDL's
  // software renderer draws into; nullptr for other renderers.
  SDL_Surface* ownSurface() const;
  // The pixels of `surface` as soft_raster draws into them, inside the viewport and the clip;
  // false where drawOwn cannot draw.
  bool ownTarget(SDL_Surface* surface, soft::Target& target) const;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target, owned with the renderer
  bool software_ = false;           // SDL's software renderer, which needs big textured triangles split
  std::unordered_map<TextureId, Tex> textures_;
  TextureId nextId_ = 1;
  int vpX_ = 0, vpY_ = 0, vpW_ = 0, vpH_ = 0;
  std::optional<Color> background_;
  int64_t frame_ = 0;  // drawn frames (FillBackground), for the sized copies' ages
  bool clipped_ = false;
  int clipX_ = 0, clipY_ = 0, clipW_ = 0, clipH_ = 0;  // in the viewport, while clipped_
};

}  // namespace pf
