#pragma once

namespace pf {

class GameManager;

// What the player does each frame and to the game as a whole: the pointer, offered to every
// pointer piece, the quit key at the menu, pause and resume (the button and the application
// going to the background). A view on the game manager, whose fields the content binds.
class FrameInput {
 public:
  explicit FrameInput(GameManager& gm) : gm_(gm) {}
  void OnFrame();
  void OnStep();  // before each physics step
  void Pause();
  void Resume();
  void OnApplicationPause(bool paused);

 private:
  GameManager& gm_;
};

}  // namespace pf
