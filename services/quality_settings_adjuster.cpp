#include "services/quality_settings_adjuster.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/render/screen.hpp"
#include "engine/ui/gui.hpp"

namespace pf {

PF_REGISTER_COMPONENT(QualitySettingsAdjuster, [](auto& t) {
  t.field("currentFrameRate", &QualitySettingsAdjuster::currentFrameRate);
  t.field("updateRate", &QualitySettingsAdjuster::updateRate);
  t.field("counter", &QualitySettingsAdjuster::counter);
  t.field("screenWidth", &QualitySettingsAdjuster::screenWidth);
  t.field("screenHeight", &QualitySettingsAdjuster::screenHeight);
  t.op("ResetTimeLeft", &QualitySettingsAdjuster::ResetTimeLeft);
});

std::string FloatText(float v) {
  char buf[32];
#ifdef __EMSCRIPTEN__
  // No floating-point to_chars in the browser's C++ library: the fewest digits that read back.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
#else
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
#endif
}

void QualitySettingsAdjuster::Awake() {
  Screen::fullScreen = true;
  Application::targetFrameRate = 90;
}

void QualitySettingsAdjuster::Start() { scene()->SetPhysicsStep(kPhysicsStep); }

void QualitySettingsAdjuster::Update() {
  timeleft -= Time::deltaTime;
  // A frame of no game time (time scale 0) has no rate: 0 / 0 would poison the interval, so
  // it is left out and the box keeps its last value.
  if (Time::deltaTime > 0) {
    accum += Time::timeScale / Time::deltaTime;
    ++frames;
  }
  if (timeleft <= 0 && frames > 0) {
    currentFrameRate = accum / static_cast<float>(frames);
    timeleft = 1 / updateRate;
    accum = 0;
    frames = 0;
  }
}

void QualitySettingsAdjuster::ResetTimeLeft() { timeleft = 1 / updateRate; }

std::string QualitySettingsAdjuster::BoxText() const {
  // Rounds half to even, like the platform's rounding of a frame rate.
  long rate = std::lrint(currentFrameRate);
  return std::to_string(rate) + " :  Level " + std::to_string(counter) + " : (" + FloatText(screenWidth) + "x" +
         FloatText(screenHeight) + ") : " + std::to_string(Screen::width) + "x" + std::to_string(Screen::height);
}

void QualitySettingsAdjuster::OnGUI() {
  if (!showBox) return;
  ui::GUIStyle style = ui::GUI::skin.box;
  style.fontSize = 22;
  style.alignment = ui::TextAnchor::MiddleCenter;
  style.richText = true;
  ui::GUI::Box({0, 0, static_cast<float>(FPS_BOX_WIDTH), static_cast<float>(FPS_BOX_HEIGHT)}, BoxText(), style);
}

}  // namespace pf
