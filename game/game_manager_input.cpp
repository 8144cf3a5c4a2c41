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
#include "pieces/pin_touch_look.hpp"
#include "pieces/tags.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

namespace {

// The collider under the pointer, as a zero-length ray from the pointer's world point.
Vec2 PointerWorldPoint() {
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  Vec2 screen = Input::mousePosition();
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  return {world.x, world.y};
}

Collider2D* ColliderUnderPointer() { return Physics2D::OverlapPoint(PointerWorldPoint()); }

// A pin's own bar or head under the pointer, even below a ball lying on it; else the pin
// whose head is nearest within its tap radius (a finger is wider than the head), else
// whatever lies there.
Collider2D* PinUnderPointer(PinScript*& nearPin) {
  nearPin = nullptr;
  Vec2 world = PointerWorldPoint();
  auto all = Physics2D::OverlapPointAll(world);
  for (Collider2D* c : all)
    if (c->gameObject()->CompareTag(tags::Pin)) return c;
  Collider2D* top = all.empty() ? nullptr : all.front();
  // A turning pipe's handle or a rope link keeps its own tap.
  if (top && (top->gameObject()->CompareTag(tags::RotationPipe) || top->gameObject()->CompareTag(tags::Link))) return top;
  if (PinTouchLook* look = PinTouchLook::Nearest(world)) nearPin = look->pin.get();
  return top;
}
}  // namespace

void GameManager::Update() {
  if (Instance != this) return;
  // 1. Pin tap.
  if (!levelFailedPanel->activeInHierarchy() && !levelCompletedPanel->activeInHierarchy() &&
      Input::GetMouseButtonDown(0)) {
    PinScript* nearPin = nullptr;
    Collider2D* hit = PinUnderPointer(nearPin);
    if (nearPin || (hit && hit->gameObject()->CompareTag(tags::Pin))) {
      PinScript* pin = nearPin ? nearPin : hit->gameObject()->GetComponentInParent<PinScript>();
      if (!pin) throw std::runtime_error("pin collider '" + hit->gameObject()->path() + "' has no PinScript");
      pin->startMovement = true;
      RequireInstance(AudioManager::Instance, "AudioManager").pinMove->Play();
      levelCoinsGained += 50;
    }
  }
  // 2. Rotating pipe, turned once per frame while held.
  if (Input::GetMouseButton(0)) {
    Collider2D* hit = ColliderUnderPointer();
    if (hit && hit->gameObject()->CompareTag(tags::RotationPipe)) {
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
  LoggedAndRaised("GameManager.OnApplicationPause", [&] {
    // The sequences and scheduled calls are held where they stand and go on after the
    // resume, so that a level never stays without its result panel.
    if (paused) {
      SuspendScheduled();
      RequireInstance(AudioManager::Instance, "AudioManager").TogglePauseSources(true);
    } else {
      ResumeScheduled();
      RequireInstance(AudioManager::Instance, "AudioManager").TogglePauseSources(false);
    }
  });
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
