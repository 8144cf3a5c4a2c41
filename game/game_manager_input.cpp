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

// A pin's own bar or head under the pointer, even below a ball lying on it; else the pin
// whose head is nearest within its tap radius (a finger is wider than the head), else
// whatever lies there.
Collider2D* PinUnderPointer(PinScript*& nearPin) {
  nearPin = nullptr;
  Camera* cam = Camera::main();
  if (!cam) throw std::runtime_error("no main camera");
  Vec2 screen = Input::mousePosition();
  Vec3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
  auto all = Physics2D::OverlapPointAll({world.x, world.y});
  for (Collider2D* c : all)
    if (c->gameObject()->CompareTag(kPin)) return c;
  Collider2D* top = all.empty() ? nullptr : all.front();
  // A turning pipe's handle or a rope link keeps its own tap.
  static const Tag kLink("Link");
  if (top && (top->gameObject()->CompareTag(kRotationPipe) || top->gameObject()->CompareTag(kLink))) return top;
  if (PinTouchLook* look = PinTouchLook::Nearest({world.x, world.y})) nearPin = look->pin.get();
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
    if (nearPin || (hit && hit->gameObject()->CompareTag(kPin))) {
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
