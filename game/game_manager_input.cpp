// The per-frame pointer and key polling, pause and resume, and the day/night backdrop.
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/camera_script.hpp"
#include "game/game_manager.hpp"
#include "pieces/pin_script.hpp"
#include "ui/audio_manager.hpp"

namespace pf {

namespace {
const Tag kPin("Pin");
const Tag kRotationPipe("RotationPipe");

// The collider under the pointer, as a zero-length ray from the pointer's world point.
Collider2D* ColliderUnderPointer() {
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  Vec2 screen = Input::mousePosition();
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return Physics2D::OverlapPoint({world.x, world.y});
}

// A pin under the pointer wins over a ball lying on it: pins have finger-sized tap areas
// round their heads, and the balls they hold must not swallow the tap.
Collider2D* PinUnderPointer() {
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  Vec2 screen = Input::mousePosition();
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  auto all = Physics2D::OverlapPointAll({world.x, world.y});
  // A pin's own bar or head first; else the tap area whose centre is nearest (they may overlap).
  Collider2D* best = nullptr;
  float bestDistance = 0;
  for (Collider2D* c : all) {
    if (!c->gameObject()->CompareTag(kPin)) continue;
    if (!c->isTrigger()) return c;
    Vec2 d = c->bounds().center() - Vec2{world.x, world.y};
    float dist = d.x * d.x + d.y * d.y;
    if (!best || dist < bestDistance) best = c, bestDistance = dist;
  }
  if (best) return best;
  return all.empty() ? nullptr : all.front();
}
}  // namespace

void GameManager::Update() {
  if (Instance != this) return;
  // 1. Pin tap.
  if (!levelFailedPanel->activeInHierarchy() && !levelCompletedPanel->activeInHierarchy() &&
      Input::GetMouseButtonDown(0)) {
    Collider2D* hit = PinUnderPointer();
    if (hit && hit->gameObject()->CompareTag(kPin)) {
      PinScript* pin = hit->gameObject()->GetComponentInParent<PinScript>();
      if (!pin) throw std::runtime_error("pin collider '" + hit->gameObject()->path() + "' has no PinScript");
      pin->startMovement = true;
      RequireInstance(AudioManager::Instance, "AudioManager").pinMove->Play();
      levelCoinsGained += 50;
    }
  }
  // 2. Rotating pipe, turned once per frame while held.
  if (Input::GetMouseButton(0)) {
    Collider2D* hit = ColliderUnderPointer();
    if (hit && hit->gameObject()->CompareTag(kRotationPipe)) {
      if (GameObject* pipe = hit->gameObject()->parent()) pipe->transform.Rotate(-2);
    }
  }
  // 3. Quit key at the menu.
  if (camManager->transform().position().y == 0 && Input::GetKeyDown(KeyCode::Escape))
    quitGamePanel->SetActive(true);
}

void GameManager::PauseGameButton() { Time::timeScale = 0; }
void GameManager::ResumeGameButton() { Time::timeScale = 1; }

void GameManager::OnApplicationPause(bool paused) {
  if (Instance != this) return;
  try {
    // The sequences and scheduled calls are held where they stand and go on after the
    // resume, so that a level never stays without its result panel.
    if (paused) {
      SuspendScheduled();
      RequireInstance(AudioManager::Instance, "AudioManager").TogglePauseSources(true);
    } else {
      ResumeScheduled();
      RequireInstance(AudioManager::Instance, "AudioManager").TogglePauseSources(false);
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("GameManager.OnApplicationPause: ") + e.what());
    throw;
  }
}

void GameManager::CheckSystemTime() {
  int hour = Platform::LocalHour();
  if (hour >= 13) {
    _nightMode->setEnabled(true);
    _dayMode->setEnabled(false);
  } else {
    _nightMode->setEnabled(false);
    _dayMode->setEnabled(true);
  }
}

}  // namespace pf
