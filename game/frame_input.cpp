#include "game/frame_input.hpp"

#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "game/camera_script.hpp"
#include "game/game_manager.hpp"
#include "pieces/pointer_piece.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

void FrameInput::OnFrame() {
  // 1. The pieces the player works with the pointer (pins, rotating pipes, ...), in order.
  const bool tapsOpen = !gm_.levelFailedPanel->activeInHierarchy() && !gm_.levelCompletedPanel->activeInHierarchy();
  for (const PointerPiece* kind : PointerPiece::All()) kind->OnFrame(tapsOpen);
  // 2. Quit key at the menu.
  if (gm_.camManager->transform().position().y == 0 && Input::GetKeyDown(KeyCode::Escape))
    gm_.quitGamePanel->SetActive(true);
}

void FrameInput::OnStep() {
  for (const PointerPiece* kind : PointerPiece::All()) kind->OnStep();
}

void FrameInput::Pause() { Time::timeScale = 0; }
void FrameInput::Resume() { Time::timeScale = 1; }

void FrameInput::OnApplicationPause(bool paused) {
  LoggedAndRaised("GameManager.OnApplicationPause", [&] {
    // The sequences and scheduled calls are held where they stand and go on after the
    // resume, so that a level never stays without its result panel.
    if (paused) {
      gm_.SuspendScheduled();
      RequireInstance(AudioManager::Instance, "AudioManager").TogglePauseSources(true);
    } else {
      gm_.ResumeScheduled();
      RequireInstance(AudioManager::Instance, "AudioManager").TogglePauseSources(false);
    }
  });
}

// ---- the game manager's operations ----

void GameManager::Update() {
  if (Instance != this) return;
  FrameInput(*this).OnFrame();
}

void GameManager::FixedUpdate() {
  if (Instance != this) return;
  FrameInput(*this).OnStep();
}

void GameManager::PauseGameButton() { FrameInput(*this).Pause(); }
void GameManager::ResumeGameButton() { FrameInput(*this).Resume(); }

void GameManager::OnApplicationPause(bool paused) {
  if (Instance != this) return;
  FrameInput(*this).OnApplicationPause(paused);
}

}  // namespace pf
