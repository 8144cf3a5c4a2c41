// The ball set: the skin catalogue, the menu showcase and the refresh of pin heads.
#include "engine/platform/platform.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"
#include "pieces/level_manager.hpp"

namespace pf {

namespace {
GameObject& Element(const std::vector<Link<GameObject>>& list, int i, const char* name) {
  return *ElementAt(list, i, "GameManager", name).require();
}
}  // namespace

// Makes a whole new ball set in the stored skin. It replaces the links in _balls but destroys
// nothing, so a set already in the scene must be removed first, as OnBallsChanged does.
void GameManager::SpawnMenuBalls() {
  _balls.assign(static_cast<size_t>(std::max(0, gameBalls)), Link<GameObject>());
  int skin = PlayerPrefs::GetInt(keys::SelectedBall);
  if (skin < 0 || skin > 15) {
    // Only an edited store holds such a value; play on with the default skin.
    Log::Warning("stored SelectedBall " + std::to_string(skin) + " is not a ball skin; using the default");
    skin = 0;
  }
  Vec3 at = _menuSpawnPosition->transform.position();
  for (int i = 0; i < gameBalls; ++i) {
    GameObject* tmpl = nullptr;
    // Skins 0 to 9 use one template for the whole set, while 10 to 12 draw again for each ball and
    // so give a mixed set.
    if (skin <= 9) tmpl = &Element(balls, skin, "balls");
    else if (skin == 10) tmpl = &Element(candies, Platform::RandomRange(0, 4), "candies");
    else if (skin == 11) tmpl = &Element(planets, Platform::RandomRange(0, 4), "planets");
    else if (skin == 12) tmpl = &Element(marbles, Platform::RandomRange(0, 4), "marbles");
    else {
      const auto& reward = skin == 13 ? level10Balls : skin == 14 ? level20Balls : level30Balls;
      // The first half of the set takes entry 0 and the rest entry 1: of 20 balls, 0 to 9 and 10
      // to 19. An odd count gives the second half one more, so 5 balls split into 2 and 3.
      tmpl = &Element(reward, i < gameBalls / 2 ? 0 : 1, skin == 13 ? "level10Balls" : skin == 14 ? "level20Balls" : "level30Balls");
    }
    // Under the container, keeping the spawn point's world position.
    GameObject* ball = scene()->Instantiate(*tmpl, BallSpawnPoint(at, i), ballsContainer.require());
    _balls[static_cast<size_t>(i)].set(ball);
  }
}

void GameManager::OnBallsChanged() {
  GameObject& container = *ballsContainer;
  for (int i = 0; i < gameBalls; ++i) {
    const auto& kids = container.children();
    if (static_cast<size_t>(i) >= kids.size())
      throw IndexError("ballsContainer has no child " + std::to_string(i));
    // Counting upwards relies on Destroy leaving the child in the list for now; if it were removed
    // at once, every second child would be skipped.
    scene()->Destroy(kids[static_cast<size_t>(i)].get());
  }
  SpawnMenuBalls();
}

// Needs a board in play that carries a LevelManager, and leaves selectedPinNumber as it is.
void GameManager::OnChangePinHead() {
  auto* lm = _currentLevel->GetComponent<LevelManager>();
  if (!lm) throw MissingLinkError("GameManager._currentLevel has no LevelManager");
  lm->ChangePins();
}

// Reuses the existing balls and switches them all on again: at the menu's spawn point when main is
// true, otherwise at the start position of the board in play.
void GameManager::ResetBalls(bool main) {
  if (main) {
    Vec3 p = _menuSpawnPosition->transform.position();
    int i = 0;
    for (auto& b : _balls) {
      GameObject& ball = *b;
      ball.transform.setPosition(BallSpawnPoint(p, i++));
      ball.SetActive(true);
    }
    return;
  }
  // Looked up at each reset, because the board in play may have changed since the last one.
  thisLevelManager.set(_currentLevel->GetComponent<LevelManager>());
  Vec3 p = thisLevelManager->startPosition->transform.position();
  int i = 0;
  for (auto& b : _balls) {
    GameObject& ball = *b;
    // A sideways shift of at most 0.005 either way makes each pour a little different; the menu
    // placement has none.
    float r = Platform::RandomRange(-0.005f, 0.005f);
    Vec3 at = BallSpawnPoint(p, i++);
    ball.transform.setPosition({at.x + r, at.y, at.z});
    ball.SetActive(true);
  }
}

}  // namespace pf
