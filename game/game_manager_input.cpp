// The per-frame pointer (handed to the pointer pieces) and keys, pause and resume, and the
// day/night backdrop.
#include "engine/audio/audio_source.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/camera_script.hpp"
#include "game/game_manager.hpp"
#include "pieces/pointer_piece.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

void GameManager::Update() {
  if (Instance != this) return;
  // 1. The pieces the player works with the pointer (pins, rotating pipes, ...), in order.
  const bool tapsOpen = !levelFailedPanel->activeInHierarchy() && !levelCompletedPanel->activeInHierarchy();
  for (const PointerPiece* kind : PointerPiece::All()) kind->OnFrame(tapsOpen);
  // 2. Quit key at the menu.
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
