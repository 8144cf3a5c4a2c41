#include "engine/render/sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace pf {

namespace {
Uint8 toByte(float f) { return static_cast<Uint8>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::CreateOffscreen(int w, int h) {
  if (w <= 0 || h <= 0) throw std::runtime_error("offscreen size must be positive");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(std::string("cannot create an offscreen surface: ") + SDL_GetError());
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    SDL_FreeSurface(s);
    throw std::runtime_error(std::string("cannot create a software renderer: ") + SDL_GetError());
  }
  auto b = std::make_unique<SdlRenderBackend>(r);
  b->surface_ = s;
  return b;
}

SdlRenderBackend::~SdlRenderBackend() {
  for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
  if (surface_) {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
}

int SdlRenderBackend::width() const {
  if (vpW_ > 0) return vpW_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlRenderBackend::height() const {
  if (vpW_ > 0) return vpH_;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

TextureId SdlRenderBackend::CreateTexture(int w, int h, const uint8_t* rgba) {
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return 0;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (rgba) SDL_UpdateTexture(t, nullptr, rgba, w * 4);
  TextureId id = nextId_++;
  textures_[id] = {t, w, h};
  return id;
}

void SdlRenderBackend::UpdateTexture(TextureId tex, const uint8_t* rgba) {
  auto it = textures_.find(tex);
  if (it == textures_.end() || !rgba) return;
  SDL_UpdateTexture(it->second.texture, nullptr, rgba, it->second.w * 4);
}

void SdlRenderBackend::DestroyTexture(TextureId tex) {
  auto it = textures_.find(tex);
  if (it == textures_.end()) return;
  SDL_DestroyTexture(it->second.texture);
  textures_.erase(it);
}

void SdlRenderBackend::DrawTriangles(const RenderVertex* v, int count, const int* indices, int indexCount,
                                     TextureId tex) {
  if (count <= 0) return;
  SDL_Texture* t = nullptr;
  if (tex) {
    auto it = textures_.find(tex);
    if (it == textures_.end()) return;  // a stale id draws nothing rather than a white shape
    t = it->second.texture;
  }
  thread_local std::vector<SDL_Vertex> sv;
  sv.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    sv[i] = {{v[i].x, v[i].y},
             {toByte(v[i].color.r), toByte(v[i].color.g), toByte(v[i].color.b), toByte(v[i].color.a)},
             {v[i].u, v[i].v}};
  SDL_RenderGeometry(renderer_, t, sv.data(), count, indices, indices ? indexCount : 0);
}

void SdlRenderBackend::SetClip(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{x, y, w, h};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderBackend::SetViewport(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) {
    vpX_ = vpY_ = vpW_ = vpH_ = 0;
    SDL_RenderSetViewport(renderer_, nullptr);
    return;
  }
  vpX_ = x, vpY_ = y, vpW_ = w, vpH_ = h;
  SDL_Rect r{x, y, w, h};
  SDL_RenderSetViewport(renderer_, &r);
}

void SdlRenderBackend::ClearTarget(Color c) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
  SDL_RenderClear(renderer_);
  if (vpW_ > 0) {
    SDL_Rect r{vpX_, vpY_, vpW_, vpH_};
    SDL_RenderSetViewport(renderer_, &r);
  }
}

SDL_Surface* SdlRenderBackend::ReadPixels(std::string& error) {
  int w = width(), h = height();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return nullptr;
  }
  // The rectangle is relative to the viewport; nullptr reads the whole viewport.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
    error = SDL_GetError();
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

}  // namespace pf
