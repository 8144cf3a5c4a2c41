#include "ui/gui_main_menu.hpp"

#include "engine/core/instance.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "pieces/menu_flap.hpp"
#include "pieces/ropes.hpp"

namespace pf {

PF_REGISTER_COMPONENT(GUI_MainMenu, [](auto& t) {
  t.field("_ropes", &GUI_MainMenu::_ropes);
  t.field("_check", &GUI_MainMenu::_check);
  t.field("flap", &GUI_MainMenu::flap);
  t.field("exitPanel", &GUI_MainMenu::exitPanel);
  t.op("TapToPlayButton", &GUI_MainMenu::TapToPlayButton);
});

namespace {
// Gives `copy` the look that `live` has now: what shows, where, and its texts and colours.
void CopyLook(GameObject& copy, const GameObject& live) {
  copy.SetActive(live.activeSelf());
  copy.transform.localScale = live.transform.localScale;
  auto* a = copy.GetComponent<ui::RectTransform>();
  auto* b = live.GetComponent<ui::RectTransform>();
  if (a && b) a->anchoredPosition = b->anchoredPosition;
  auto* ta = copy.GetComponent<ui::Text>();
  auto* tb = live.GetComponent<ui::Text>();
  if (ta && tb) {
    if (ta->text != tb->text) ta->text = tb->text;
    ta->color = tb->color;
  }
  auto* ia = copy.GetComponent<ui::Image>();
  auto* ib = live.GetComponent<ui::Image>();
  if (ia && ib) ia->color = ib->color;
  // A button's tint (dimmed while its offer is not available) is drawn on its image.
  if (auto* button = live.GetComponent<ui::Button>(); ia && button && !(button->interactable && button->available)) {
    const Color& d = button->disabledColor;
    ia->color = {ia->color.r * d.r, ia->color.g * d.g, ia->color.b * d.b, ia->color.a * d.a};
  }
  for (auto& child : copy.children())
    if (GameObject* twin = live.Find(child->name())) CopyLook(*child, *twin);
}
}  // namespace

void GUI_MainMenu::OnEnable() {
  // Only once the rope has let the balls go: at launch the rope's own door holds them.
  if (!_check || !flap) return;
  GameManager* gm = GameManager::Instance;
  if (_ropes) _ropes->gameObject()->SetActive(false);  // its door hangs open where the flap closes
  flap->Close();
  // The inlet pipes pour the set back in, as at launch; they close again once it reaches a board.
  if (gm) {
    for (Link<GameObject>* pipe : {&gm->menuPipe01, &gm->menuPipe02, &gm->menuPipe03})
      if (*pipe) (*pipe)->SetActive(true);
  }
}

void GUI_MainMenu::TapToPlayButton() {
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  PlayExit();
  if (!_check) {
    _check = true;
    _ropes->BreakLink();
    gm.menuPanel->SetActive(false);
  } else {
    if (flap) flap->Open();
    gm.menuPanel->SetActive(false);
    gm.MoveCameraToNextLevel();
  }
}

void GUI_MainMenu::PlayExit() {
  if (!exitPanel || !gameObject()->activeInHierarchy()) return;
  GameObject& ghost = *exitPanel;
  ghost.SetActive(true);
  for (auto& group : ghost.children()) {
    for (auto& widget : group->children())
      if (GameObject* live = gameObject()->Find(widget->name())) CopyLook(*widget, *live);
    for (TweenAnimation* t : TweenAnimation::On(group.get())) t->DORestart();
  }
}

}  // namespace pf
