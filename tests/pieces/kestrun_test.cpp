// The alternate level manager on templates built in code.
#include <set>

#include "engine/prefs/player_prefs.hpp"
#include "services/kestrun_level_manager.hpp"
#include "tests/support/game_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

// Drives the level manager in an empty scene with bare named objects as templates, so the name of
// the built level tells which template was chosen. A test stores a progress value, lets the
// manager start, then calls its level methods or changes its static ball counters, running a frame
// wherever the manager has to notice the change.
class Kestruns : public GameTest {
 protected:
  std::vector<std::shared_ptr<GameObject>> templates_;
  void SetUp() override {
    scenePath = "";
    Start();
  }
  // A manager over `n` templates named "Level0".., with the stored value `stored` (< 0: none).
  KestrunLevelManager& Manager(int n, int stored) {
    // Stored before the manager exists, and the templates are added before the first frame, since
    // that frame is when it reads both and builds its level.
    if (stored >= 0) PlayerPrefs::SetInt("LastLevelCompleted", stored);
    auto* m = scene().CreateObject("Kestrun")->AddComponent<KestrunLevelManager>();
    for (int i = 0; i < n; ++i) {
      templates_.push_back(std::make_shared<GameObject>("Level" + std::to_string(i)));
      m->levels.emplace_back(templates_.back());
    }
    Frames(1);
    return *m;
  }
  static std::string Built(KestrunLevelManager& m) {
    GameObject* l = m.currentLevelPrefab.get();
    // Gives an empty name when no level was built, so the empty-list case can be compared without
    // touching a null pointer.
    return l ? l->name() : "";
  }
};

TEST_F(Kestruns, FreshStoreBuildsTemplateZeroUnderTheManagerAtTheOrigin) {
  KestrunLevelManager& m = Manager(3, -1);
  ASSERT_EQ(Built(m), "Level0");
  EXPECT_EQ(m.currentLevelPrefab->parent(), m.gameObject());
  EXPECT_EQ(m.currentLevelPrefab->transform.position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(m._currentLevel, 0);
}

TEST_F(Kestruns, AStoredValuePastTheListDrawsFromFiveUp) {
  KestrunLevelManager& m = Manager(7, 7);
  EXPECT_EQ(m._currentLevel, 7);
  EXPECT_EQ(m._lastLevelCompleted, 7);
  std::set<std::string> drawn;
  // The name is taken before each NextLevel, so the level built at start counts too. With indices
  // 5 and 6 equally likely, 40 draws would practically never miss one.
  for (int i = 0; i < 40; ++i) {
    drawn.insert(Built(m));
    m.NextLevel();
    Frames(1);
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"Level5", "Level6"}));
  EXPECT_EQ(scene().Find("Kestrun")->children().size(), 1u) << "the previous level is destroyed";
}

TEST_F(Kestruns, SixTemplatesAlwaysGiveTheSixth) {
  KestrunLevelManager& m = Manager(6, 9);
  // StartRandomLevel runs after each check, so the first pass tests the draw made at start. With
  // six templates, index 5 is the only one from five up.
  for (int i = 0; i < 10; ++i, m.StartRandomLevel()) EXPECT_EQ(m._randomNumber, 5);
}

// Five templates or fewer have nothing from five up: the draw takes any of them.
TEST_F(Kestruns, FiveOrFewerTemplatesDrawFromAllOfThem) {
  KestrunLevelManager& m = Manager(3, 4);
  std::set<int> drawn;
  for (int i = 0; i < 40; ++i, m.StartRandomLevel()) drawn.insert(m._randomNumber);
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
  // An empty list has nothing to build: a clear error, no level.
  KestrunLevelManager& empty = Manager(0, 0);
  EXPECT_EQ(Built(empty), "");
  EXPECT_TRUE(LogContains("KestrunLevelManager.levels is empty"));
}

TEST_F(Kestruns, FiftyBallsOneFrameApartCompleteButASkipPastFiftyDoesNot) {
  KestrunLevelManager& m = Manager(1, 0);
  KestrunLevelManager::ballsCounter = 49;
  // Lets the manager see 49 first, so the next frame sees exactly 50.
  Frames(1);
  KestrunLevelManager::ballsCounter += 1;
  Frames(1);
  EXPECT_TRUE(Kestrun::LevelComplete);
  EXPECT_EQ(KestrunLevelManager::ballsCounter, 0);

  m.NextLevel();
  Frames(1);
  EXPECT_FALSE(Kestrun::LevelComplete) << "a new start clears the flags";
  EXPECT_EQ(Built(m), "Level0");
  KestrunLevelManager::ballsCounter = 49;
  Frames(1);
  // Going from 49 to 51 between two frames means 50 is never seen; the level stays open and the
  // counter is not reset.
  KestrunLevelManager::ballsCounter += 2;
  Frames(1);
  EXPECT_FALSE(Kestrun::LevelComplete);
  EXPECT_EQ(KestrunLevelManager::ballsCounter, 51);

  KestrunLevelManager::ballsDestroyed = 1;
  Frames(1);
  EXPECT_TRUE(Kestrun::LevelFailed);
  EXPECT_EQ(KestrunLevelManager::ballsDestroyed, 0);
}

}  // namespace
