// One frame drawn by SDL's software renderer into an offscreen 1080 x 1920 target.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <random>

#include "engine/content/content.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/screen.hpp"
#include "engine/render/sdl_backend.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game_world.hpp"

namespace pf::bench {
namespace {

GameObject* AddSprite(Scene& scene, const char* sprite, Vec3 at, int order) {
  GameObject* o = scene.CreateObject(sprite);
  o->transform.localPosition = at;
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite.sprite = SpriteLibrary::Find(sprite);
  r->sortingOrder = order;
  return o;
}

// A board's backdrop, walls and cup, and 20 balls spread over the view.
void BuildBoardView(Scene& scene, int balls) {
  GameObject* cam = scene.CreateObject("Main Camera");
  cam->transform.localPosition = {0, 0, -10};
  cam->AddComponent<Camera>()->orthographicSize = 19.2f;
  AddSprite(scene, "backdrop_day", {0, 0, 0}, -10);
  for (int i = 0; i < 12; ++i) AddSprite(scene, "wall_tile", {-9.0f + 1.6f * i, -12.0f + (i % 3) * 6.0f, 0}, 0);
  AddSprite(scene, "cup", {0, -16, 0}, 1);
  AddSprite(scene, "pipe_head", {0, 16, 0}, 1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> x(-10, 10), y(-18, 18);
  for (int i = 0; i < balls; ++i) AddSprite(scene, "ball_plain_0", {x(rng), y(rng), 0}, 5);
}

void BM_Render(benchmark::State& state) {
  auto session = HeadlessSession("render");
  session->content().LoadAssets();
  int w = 1080, h = 1920;
  Screen::width = w;
  Screen::height = h;
  BuildBoardView(session->engine().scene(), static_cast<int>(state.range(0)));
  session->Frame(1.0 / 60);
  auto backend = SdlRenderBackend::CreateOffscreen(w, h);
  TextureCache textures(*backend);
  // The first frame rasterises the sprites; the frames after it are what a running game draws.
  RenderSystem::RenderScene(session->engine().scene(), *backend, textures);
  SDL_RenderFlush(backend->renderer());
  for (auto _ : state) {
    RenderSystem::RenderScene(session->engine().scene(), *backend, textures);
    SDL_RenderFlush(backend->renderer());  // SDL batches: the pixels are drawn here
  }
}
BENCHMARK(BM_Render)->ArgName("balls")->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pf::bench
