#pragma once
// The shipped main scene with the screens: helpers shared by the menu, result-panel and shop
// tests.
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "game/camera_script.hpp"
#include "game/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {

class ScreensTest : public GameTest {
 protected:
  // Ad units configured so that rewarded videos load (shortly after start).
  static constexpr const char* kAdSettings =
      R"({"ads": {"interstitialUnitId": "inter", "bannerUnitId": "banner", "rewardedUnitId": "rewarded",
                  "loadDelay": 0.1}})";

  void StartWith(std::initializer_list<std::pair<const char*, int>> stored = {}) {
    WriteFile("data/services.json", kAdSettings);
    GameManager::restartGame = false;  // each test is a fresh launch
    session();
    for (auto& [k, v] : stored) PlayerPrefs::SetInt(k, v);
    Start();
    Frames(1);
  }
  GameManager& gm() { return *GameManager::Instance; }
  CameraScript& cam() { return *gm().camManager; }
  bool On(const std::string& path) {
    GameObject* o = Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
  }
  // From the menu to the first board as a player gets there: play, the balls fall, the
  // camera follows them.
  void ToFirstBoard() {
    Press("Canvas/MenuPanel/PlayButton");
    for (int i = 0; i < 1200 && !(cam().targetPositionY < 0 && !cam().moving); ++i) Frames(1);
    ASSERT_FALSE(cam().moving);
    ASSERT_TRUE(gm().gameplayPanel->activeInHierarchy());
  }
  // The level's completion, up to the complete panel's buttons being on screen.
  void CompleteLevel() {
    ASSERT_TRUE(Call("GameManager", "LevelComplete"));
    Seconds(2.0 + 2.35 + 0.5);
  }
  void FailLevel() {
    ASSERT_TRUE(Call("GameManager", "LevelFailed"));
    Seconds(1.0 + 2.35 + 0.5);
  }
  int Stored(const char* key) { return PlayerPrefs::GetInt(key); }
};

}  // namespace pf::test
