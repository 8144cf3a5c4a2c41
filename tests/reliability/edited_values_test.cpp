// Values a player (or a broken tool) edited into the store, outside what the game ever writes.
// Each has one defined outcome: the game starts, plays, and says once what it made of it.
#include <gtest/gtest.h>

#include <climits>

#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"
#include "tests/support/game_fixture.hpp"

using namespace pf;

namespace {

class EditedValues : public test::GameTest {
 protected:
  // Writes the values into the real store on disk, then starts the game on it.
  void StartWith(const PrefsItems& items) {
    sqliteStore = true;
    hour = 12;
    ASSERT_TRUE(SqliteStore::Open(dataDir().string())->SetMany(items));
    Start();
    Seconds(3);
    ASSERT_NE(GameManager::Instance, nullptr);
  }
  int Stored(const char* key) { return PlayerPrefs::GetInt(key); }
  int Errors() const {
    int n = 0;
    for (const auto& l : LogLines()) n += l.rfind("error:", 0) == 0;
    return n;
  }
  bool BoardInPlay() { return Find("board:") != nullptr; }
};

struct LevelCase {
  const char* name;
  int stored;
};
class EditedLevel : public EditedValues, public ::testing::WithParamInterface<LevelCase> {};

// A completed-level count below 0 or beyond the levels starts over at level 1, as after the
// last level; the count is written back as 0.
TEST_P(EditedLevel, StartsOverAtLevelOne) {
  StartWith({{keys::LevelCompleted, GetParam().stored}});
  EXPECT_EQ(GameManager::Instance->currentLevelNumber, 1);
  EXPECT_EQ(Stored(keys::LevelCompleted), 0);
  EXPECT_TRUE(BoardInPlay());
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(LogLines());
}
INSTANTIATE_TEST_SUITE_P(Cases, EditedLevel,
                         ::testing::Values(LevelCase{"MinusFive", -5}, LevelCase{"Largest", INT_MAX},
                                           LevelCase{"Smallest", INT_MIN}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SkinCase {
  const char* name;
  const char* key;
  int stored;
  const char* warning;
};
class EditedSkin : public EditedValues, public ::testing::WithParamInterface<SkinCase> {};

// A chosen ball skin or pin head that does not exist plays with the default one, with one
// warning; the stored choice is left for the player to change.
TEST_P(EditedSkin, PlaysWithTheDefault) {
  StartWith({{GetParam().key, GetParam().stored}});
  EXPECT_TRUE(BoardInPlay());
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(LogLines());
  EXPECT_TRUE(LogContains(GetParam().warning)) << ::testing::PrintToString(LogLines());
  EXPECT_EQ(Stored(GetParam().key), GetParam().stored);
  EXPECT_EQ(GameManager::Instance->selectedPinNumber, 0);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, EditedSkin,
    ::testing::Values(SkinCase{"Ball99", keys::SelectedBall, 99, "SelectedBall 99"},
                      SkinCase{"BallMinusOne", keys::SelectedBall, -1, "SelectedBall -1"},
                      SkinCase{"Pin99", keys::SelectedPinNumber, 99, "SelectedPinNumber 99"},
                      SkinCase{"PinMinusOne", keys::SelectedPinNumber, -1, "SelectedPinNumber -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Negative coins are shown and kept as they are; rewards add to them.
TEST_F(EditedValues, NegativeCoinsStayAndRewardsAddToThem) {
  StartWith({{keys::Coins, -700}});
  EXPECT_TRUE(BoardInPlay());
  EXPECT_TRUE(Call("GameManager", "GetFreeCoinsAdFinished"));
  EXPECT_EQ(Stored(keys::Coins), -200);
}

// Coins near the largest value stop there: a reward never wraps them round to negative.
TEST_F(EditedValues, RewardsStopAtTheLargestCoinCount) {
  StartWith({{keys::Coins, INT_MAX - 100}});
  EXPECT_TRUE(Call("GameManager", "GetFreeCoinsAdFinished"));
  EXPECT_EQ(Stored(keys::Coins), INT_MAX);
  GameManager::Instance->levelCoinsGained = INT_MAX / 2;
  EXPECT_TRUE(Call("GameManager", "DoubleCoinsADFinished"));
  EXPECT_EQ(Stored(keys::Coins), INT_MAX);
  EXPECT_EQ(GameManager::Instance->levelCoinsGained, INT_MAX);
}

// In a long session the completion count runs past the number of levels (skips count too, and
// it starts over only at the next start). Next on the last level's completed panel then still
// goes on with level 1; it used to ask for the level after the last and leave no board.
TEST_F(EditedValues, NextAfterTheLastLevelPlaysLevelOne) {
  StartWith({});
  int last = GameManager::Instance->numberOfLevels;
  GameManager::Instance->currentLevelNumber = last;  // as after playing through to it
  EXPECT_TRUE(Call("GameManager", "RestartLevel"));
  Frames(2);
  PlayerPrefs::SetInt(keys::LevelCompleted, last + 4);
  EXPECT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(4);
  ASSERT_TRUE(GameManager::Instance->levelCompletedPanel->activeSelf());
  EXPECT_TRUE(Call("GUI_Complete", "NextLevelButton"));  // what the panel's Next button runs
  Frames(2);
  EXPECT_EQ(GameManager::Instance->currentLevelNumber, 1);
  EXPECT_TRUE(BoardInPlay());
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(LogLines());
}

// A long session counts completions past the progress bar's last marker (the count starts
// over only at the next start); completing a level there still shows the completed panel
// (the soak found the completion stopped half-way, the game stuck on the board).
TEST_F(EditedValues, CompletionsPastTheLastProgressMarker) {
  StartWith({});
  PlayerPrefs::SetInt(keys::LevelCompleted, 49);
  int level = GameManager::Instance->currentLevelNumber;
  EXPECT_TRUE(Call("GameManager", "LevelComplete"));
  Seconds(4);
  EXPECT_EQ(Stored(keys::LevelCompleted), 50);
  EXPECT_EQ(GameManager::Instance->currentLevelNumber, level + 1);
  EXPECT_TRUE(GameManager::Instance->levelCompletedPanel->activeSelf());
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(LogLines());
}

struct ShopCase {
  const char* name;
  PrefsItems stored;
  const char* buy;       // the purchase tried once the shop is open
  int coinsAfter;        // from 5000
  const char* counter;   // its value after
  int counterAfter;
};
class EditedShop : public EditedValues, public ::testing::WithParamInterface<ShopCase> {};

// Counters beyond their page count as everything bought; below 0 as nothing bought. Chosen
// skins that do not exist show the default. The shop opens whole, and a purchase is paid only
// when it unlocks an item.
TEST_P(EditedShop, OpensAndBuysByTheCountersMeaning) {
  PrefsItems items = GetParam().stored;
  items.emplace_back(keys::Coins, 5000);
  StartWith(items);
  GameObject* shop = Find("Canvas/ShopPanel");
  ASSERT_NE(shop, nullptr);
  shop->SetActive(true);
  Frames(2);
  EXPECT_TRUE(Call("GUI_Shop", GetParam().buy));
  Seconds(3);
  EXPECT_EQ(Stored(keys::Coins), GetParam().coinsAfter);
  EXPECT_EQ(Stored(GetParam().counter), GetParam().counterAfter);
  EXPECT_EQ(Errors(), 0) << ::testing::PrintToString(LogLines());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, EditedShop,
    ::testing::Values(
        ShopCase{"PinsAbovePage", {{keys::UnlockPinsCounter, 99}}, "UnlockRandomPinHead", 5000, keys::UnlockPinsCounter, 99},
        ShopCase{"BallsAbovePage", {{keys::UnlockBallsCounter, 99}}, "UnlockRandomBall", 5000, keys::UnlockBallsCounter, 99},
        ShopCase{"SpecialAbovePage", {{keys::UnlockRandomCounter, 99}}, "UnlockRandomSpecial", 5000, keys::UnlockRandomCounter, 99},
        ShopCase{"PinsBelowZero", {{keys::UnlockPinsCounter, -3}}, "UnlockRandomPinHead", 4000, keys::UnlockPinsCounter, 1},
        ShopCase{"SkinsOutOfRange", {{keys::SelectedBall, 99}, {keys::SelectedPinNumber, 99}}, "UnlockRandomBall", 4000,
                 keys::UnlockBallsCounter, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
