/*
 * Shows the stored count of completed levels as a stage, marked at both ends, and a fill within
 * it. ReadProgress snaps the bar to the store, while IncreaseProgress only moves the target that
 * Update slides towards. That step is not saved here, so the count must be stored before
 * ChangeImages, or the bar drops back.
 */
#include "game/gui_top_bar.hpp"

#include <algorithm>

#include "engine/prefs/player_prefs.hpp"
#include "engine/ui/ui.hpp"
#include "game/progress_keys.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_TopBar, [](auto& t) {
  t.field("levelProgressBar", &GUI_TopBar::levelProgressBar);
  t.field("leftImages", &GUI_TopBar::leftImages);
  t.field("rightImages", &GUI_TopBar::rightImages);
  t.field("fillAmount", &GUI_TopBar::fillAmount);
  t.field("levelsCounter", &GUI_TopBar::levelsCounter);
  t.field("increase", &GUI_TopBar::increase);
  t.field("newFillAmount", &GUI_TopBar::newFillAmount);
  t.op("IncreaseProgress", &GUI_TopBar::IncreaseProgress);
  t.op("ChangeImages", &GUI_TopBar::ChangeImages);
  t.op("CheckProgressBar", &GUI_TopBar::CheckProgressBar);
});

namespace {
GameObject& Marker(const std::vector<Link<GameObject>>& list, int i, const char* name) {
  return *ElementAt(list, i, "GUI_TopBar", name).require();
}
}  // namespace

void GUI_TopBar::Start() { ReadProgress(); }

// With 7 levels completed, leftImages[1] and rightImages[2] go on and the fill is 0.4.
void GUI_TopBar::ReadProgress() {
  int L = PlayerPrefs::GetInt(keys::LevelCompleted);
  // A count past the last marker (an edited store, or a long session of an older version,
  // whose count went on past the last level) keeps the bar on its last segment instead of
  // failing every update.
  levelsCounter = std::clamp(L / 5, 0, std::max(0, static_cast<int>(leftImages.size()) - 1));
  Marker(leftImages, levelsCounter, "leftImages").SetActive(true);
  Marker(rightImages, levelsCounter + 1, "rightImages").SetActive(true);
  fillAmount = newFillAmount = static_cast<float>(L % 5) * 0.2f;
}

void GUI_TopBar::Update() {
  if (increase && newFillAmount != 0) {
    float step = Time::deltaTime;
    float d = newFillAmount - fillAmount;
    // Landing exactly on the target lets the equality test below end the slide; otherwise the fill
    // could step back and forth around it.
    if (std::fabs(d) <= step) fillAmount = newFillAmount;
    else fillAmount += d > 0 ? step : -step;
  }
  if (fillAmount == newFillAmount) increase = false;
  levelProgressBar->fillAmount = fillAmount;
}

void GUI_TopBar::IncreaseProgress() {
  increase = true;
  // The target counts from the fill shown now: 0.4 gives 0.6.
  if (newFillAmount != 1.0f) newFillAmount = fillAmount + 0.2f;
}

// ReadProgress only switches markers on, so old ones go off first. Its equal fill values also end
// a slide under way.
void GUI_TopBar::ChangeImages() {
  for (size_t i = 0; i < leftImages.size(); ++i) {
    Marker(leftImages, static_cast<int>(i), "leftImages").SetActive(false);
    Marker(rightImages, static_cast<int>(i), "rightImages").SetActive(false);
  }
  ReadProgress();
}

void GUI_TopBar::CheckProgressBar() {
  if (fillAmount == 1.0f) fillAmount = newFillAmount = 0;
}

}  // namespace pf
