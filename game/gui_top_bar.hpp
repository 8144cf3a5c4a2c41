#pragma once
#include <vector>

#include "engine/engine.hpp"

namespace pf {

namespace ui {
class Image;
}  // namespace ui

// The level progress bar: five levels a stage, the fill in steps of 0.2, a marker at each
// end for the stage.
class GUI_TopBar : public Component {
 public:
  Link<ui::Image> levelProgressBar;
  std::vector<Link<GameObject>> leftImages;
  std::vector<Link<GameObject>> rightImages;
  float fillAmount = 0;
  int levelsCounter = 0;
  bool increase = false;
  float newFillAmount = 0;

  void Start() override;
  void Update() override;
  void IncreaseProgress();
  void ChangeImages();
  void CheckProgressBar();

 private:
  void ReadProgress();
};

}  // namespace pf
