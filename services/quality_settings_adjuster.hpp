#pragma once
#include <string>

#include "engine/engine.hpp"

namespace pf {

// Sets the display and timing settings at creation and measures the frame rate, drawn in a
// box at the top left.
class QualitySettingsAdjuster : public Component {
 public:
  // The box is drawn only when the run asks for it (--fps); the settings apply regardless.
  struct Box {
    bool show = false;
  };
  static inline constexpr PerGame<&Box::show> showBox{};

  float currentFrameRate = 0;
  float updateRate = 1.0f;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;
  int counter = 0;
  float screenWidth = 0, screenHeight = 0;
  // The game's physics step, set on the scene when the meter starts.
  static constexpr float kPhysicsStep = 0.0334f;
  static constexpr int FPS_BOX_WIDTH = 420;
  static constexpr int FPS_BOX_HEIGHT = 64;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void ResetTimeLeft();
  // The box's text: "60 :  Level 0 : (0x0) : 1080x1920".
  std::string BoxText() const;
};

// A float in the short round-trip form ("0", "1.5", "12.016666").
std::string FloatText(float v);

}  // namespace pf
