#include "game/ball_set.hpp"

#include "engine/physics/physics.hpp"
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

// A ball put back where the set starts leaves its motion behind: one still rolling or
// falling on the board it left (a restart or skip after a failure) came down the column
// spinning and fast, splashed over the top chamber's walls and could fail the new board
// with no tap.
void Still(GameObject& ball) {
  if (auto* rb = ball.GetComponent<Rigidbody2D>()) {
    rb->setVelocity({0, 0});
    rb->setAngularVelocity(0);
  }
}
}  // namespace

void BallSet::SpawnOnMenu() {
  gm_._balls.assign(static_cast<size_t>(std::max(0, gm_.gameBalls)), Link<GameObject>());
  int skin = PlayerPrefs::GetInt(keys::SelectedBall);
  if (skin < 0 || skin > 15) {
    // Only an edited store holds such a value; play on with the default skin.
    Log::Warning("stored SelectedBall " + std::to_string(skin) + " is not a ball skin; using the default");
    skin = 0;
  }
  Vec3 at = gm_._menuSpawnPosition->transform.position();
  for (int i = 0; i < gm_.gameBalls; ++i) {
    GameObject* tmpl = nullptr;
    if (skin <= 9) tmpl = &Element(gm_.balls, skin, "balls");
    else if (skin == 10) tmpl = &Element(gm_.candies, Platform::RandomRange(0, 4), "candies");
    else if (skin == 11) tmpl = &Element(gm_.planets, Platform::RandomRange(0, 4), "planets");
    else if (skin == 12) tmpl = &Element(gm_.marbles, Platform::RandomRange(0, 4), "marbles");
    else {
      const auto& reward = skin == 13 ? gm_.level10Balls : skin == 14 ? gm_.level20Balls : gm_.level30Balls;
      tmpl = &Element(reward, i < gm_.gameBalls / 2 ? 0 : 1, skin == 13 ? "level10Balls" : skin == 14 ? "level20Balls" : "level30Balls");
    }
    // Under the container, keeping the spawn point's world position.
    GameObject* ball = gm_.scene()->Instantiate(*tmpl, GameManager::BallSpawnPoint(at, i), gm_.ballsContainer.require());
    gm_._balls[static_cast<size_t>(i)].set(ball);
  }
}

void BallSet::Respawn() {
  GameObject& container = *gm_.ballsContainer;
  for (int i = 0; i < gm_.gameBalls; ++i) {
    const auto& kids = container.children();
    if (static_cast<size_t>(i) >= kids.size())
      throw IndexError("ballsContainer has no child " + std::to_string(i));
    gm_.scene()->Destroy(kids[static_cast<size_t>(i)].get());
  }
  SpawnOnMenu();
}

void BallSet::ChangePinHeads() {
  auto* lm = gm_._currentLevel->GetComponent<LevelManager>();
  if (!lm) throw MissingLinkError("GameManager._currentLevel has no LevelManager");
  lm->ChangePins();
}

void BallSet::Reset(bool main) {
  if (main) {
    Vec3 p = gm_._menuSpawnPosition->transform.position();
    int i = 0;
    for (auto& b : gm_._balls) {
      GameObject& ball = *b;
      ball.transform.setPosition(GameManager::BallSpawnPoint(p, i++));
      ball.SetActive(true);
      Still(ball);
    }
    return;
  }
  gm_.thisLevelManager.set(gm_._currentLevel->GetComponent<LevelManager>());
  Vec3 p = gm_.thisLevelManager->startPosition->transform.position();
  int i = 0;
  for (auto& b : gm_._balls) {
    GameObject& ball = *b;
    float r = Platform::RandomRange(-0.005f, 0.005f);
    Vec3 at = GameManager::BallSpawnPoint(p, i++);
    ball.transform.setPosition({at.x + r, at.y, at.z});
    ball.SetActive(true);
    Still(ball);
  }
}

// ---- the game manager's operations ----

void GameManager::SpawnMenuBalls() { BallSet(*this).SpawnOnMenu(); }
void GameManager::OnBallsChanged() { BallSet(*this).Respawn(); }
void GameManager::OnChangePinHead() { BallSet(*this).ChangePinHeads(); }
void GameManager::ResetBalls(bool main) { BallSet(*this).Reset(main); }

}  // namespace pf
