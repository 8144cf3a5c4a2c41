// The cosmetics shop and the toast on the shipped scene, and the purchase's durability in the
// real program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/process.hpp"
#include "engine/platform/toast.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/progress_keys.hpp"
#include "services/toast_message.hpp"
#include "tests/ui/screens_fixture.hpp"
#include "ui/gui_shop.hpp"

namespace pf::test {
namespace {

// The price and toast tests compare this text exactly, the space before the dots included, so the
// shop's wording and this constant have to change together.
constexpr const char* kNotEnough = "Not enough coins, Please Try Again later ...";

// Drives the shop both by pressing its buttons (Press) and by calling component methods by name
// (Call), then checks which objects are active, what is stored and what was recorded.
class Shop : public ScreensTest {
 protected:
  // The toast state is static and outlives a test, so it is cleared before the scene starts. The
  // stored values go in before the panel is activated, because its opening refresh reads them; the
  // 0.4 s lets the panel pop in.
  void Open(std::initializer_list<std::pair<const char*, int>> stored = {}) {
    Toast::Reset();
    StartWith(stored);
    gm().menuPanel->SetActive(false);
    Find("Canvas/ShopPanel")->SetActive(true);
    Seconds(0.4);
  }
  GUI_Shop& shop() { return *Find("Canvas/ShopPanel")->GetComponent<GUI_Shop>(); }
  bool Shown(const Link<GameObject>& o) { return o->activeSelf(); }
  // Returns the texts of the toasts recorded so far, oldest first. The list only grows within a
  // test, so a check for a new toast has to compare sizes before and after.
  std::vector<std::string> Toasts() {
    std::vector<std::string> out;
    for (auto& r : Records("toast")) out.push_back(r["text"]);
    return out;
  }
  // Buys through the page's button and lets the sweep run out.
  void BuyAndSweep(const std::string& page) {
    // The page is the frame's object name: "PinsFrame" presses
    // Canvas/ShopPanel/Panel/PinsFrame/BuyButton.
    Press("Canvas/ShopPanel/Panel/" + page + "/BuyButton");
    Seconds(2.0);
  }
  int Counter(const char* key) { return Stored(key); }
};

TEST_F(Shop, OpeningRefreshFollowsTheStore) {
  Open({{keys::SelectedPinNumber, 4}, {keys::SelectedBall, 13}, {keys::UnlockPinsCounter, 4},
        {keys::UnlockBallsCounter, 9}, {keys::UnlockLevel10Ball, 1}});
  GUI_Shop& s = shop();
  EXPECT_TRUE(Shown(s.pinsFrame));
  EXPECT_FALSE(Shown(s.ballsFrame));
  EXPECT_FALSE(Shown(s.specialFrame));
  EXPECT_TRUE(Shown(s.showPins));
  EXPECT_FALSE(Shown(s.showBalls));
  for (int i = 0; i < 13; ++i) {
    // Exactly one preview and one selection mark may be active, so each index is checked and not
    // just the chosen one.
    EXPECT_EQ(Shown(s.pinsToShow[i]), i == 4) << i;
    EXPECT_EQ(Shown(s.pinSelections[i]), i == 4) << i;
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Shown(s.ballsToShow[i]), i == 13) << i;
    EXPECT_EQ(Shown(s.ballSelections[i]), i == 13) << i;
  }
  // Item 0 is free and has no lock, so lock i belongs to item i + 1. A counter of 4 opens locks 0
  // to 3, which are pin heads 1 to 4, and leaves 4 to 8 closed.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Shown(s.pinLocks[i]), i >= 4) << i;
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(Shown(s.ballLocks[i])) << i;
  EXPECT_FALSE(Shown(s.ballLocks[12])) << "the level-10 ball is won";
  // Locks 12 to 14 belong to reward balls 13 to 15. Each follows its own stored flag and not the
  // bought-balls counter, so a counter of 9 leaves these two closed.
  EXPECT_TRUE(Shown(s.ballLocks[13]));
  EXPECT_TRUE(Shown(s.ballLocks[14]));
  EXPECT_TRUE(Shown(s.unlockPinsButton));
  EXPECT_FALSE(Shown(s.unlockBallsButton)) << "all nine balls bought";
  EXPECT_FALSE(Shown(s.videoADBalls));
  // The counter for the specials was not stored, so all six stay locked.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(Shown(s.specialLocks[i]));
}

TEST_F(Shop, PagesSwitch) {
  Open();
  GUI_Shop& s = shop();
  // Each row holds the tab to press and the full visibility expected after it. The special page
  // hides both the pin and the ball preview here, and the last row returns to the page the shop
  // opened on.
  struct Case {
    const char* tab;
    bool pins, balls, special, showPins, showBalls;
  };
  const Case cases[] = {{"BallsTab", false, true, false, false, true},
                        {"SpecialTab", false, false, true, false, false},
                        {"PinsTab", true, false, false, true, false}};
  for (const Case& c : cases) {
    Press(std::string("Canvas/ShopPanel/Panel/") + c.tab);
    EXPECT_EQ(Shown(s.pinsFrame), c.pins) << c.tab;
    EXPECT_EQ(Shown(s.ballsFrame), c.balls) << c.tab;
    EXPECT_EQ(Shown(s.specialFrame), c.special) << c.tab;
    EXPECT_EQ(Shown(s.showPins), c.showPins) << c.tab;
    EXPECT_EQ(Shown(s.showBalls), c.showBalls) << c.tab;
  }
}

TEST_F(Shop, PricesAtTheirEdges) {
  // The rows come in pairs around each price: one coin short must be refused, the exact amount
  // must buy. Pin heads and balls cost 1000, specials 2000.
  struct Case {
    const char* buy;
    const char* counter;
    int coins;
    bool buys;
  };
  const Case cases[] = {{"UnlockRandomPinHead", keys::UnlockPinsCounter, 999, false},
                        {"UnlockRandomPinHead", keys::UnlockPinsCounter, 1000, true},
                        {"UnlockRandomBall", keys::UnlockBallsCounter, 999, false},
                        {"UnlockRandomBall", keys::UnlockBallsCounter, 1000, true},
                        {"UnlockRandomSpecial", keys::UnlockRandomCounter, 1999, false},
                        {"UnlockRandomSpecial", keys::UnlockRandomCounter, 2000, true}};
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.buy) + " with " + std::to_string(c.coins));
    // The panel stays open across the rows, so both values are set afresh; otherwise a row would
    // inherit the coins and the counter left by the one before.
    PlayerPrefs::SetInt(keys::Coins, c.coins);
    PlayerPrefs::SetInt(c.counter, 0);
    size_t toasts = Toasts().size();
    ASSERT_TRUE(Call("Canvas/ShopPanel", c.buy));
    // The sweep has to end before the next row, since a purchase made during a sweep is refused.
    Seconds(2.0);
    if (c.buys) {
      EXPECT_EQ(Stored(keys::Coins), 0);
      EXPECT_EQ(Counter(c.counter), 1);
      EXPECT_EQ(Toasts().size(), toasts);
      EXPECT_EQ(Find("Canvas/ShopPanel/Panel/Coins")->GetComponent<ui::Text>()->text, "0");
    } else {
      // A refusal must leave both the coins and the counter untouched and add exactly one toast.
      EXPECT_EQ(Stored(keys::Coins), c.coins);
      EXPECT_EQ(Counter(c.counter), 0);
      ASSERT_EQ(Toasts().size(), toasts + 1);
      EXPECT_EQ(Toasts().back(), kNotEnough);
    }
  }
}

TEST_F(Shop, LastPinHeadSweepsAloneThenTheOfferCloses) {
  // With eight of nine pin heads bought, only lock 8 is left for the sweep to run over.
  Open({{keys::Coins, 5000}, {keys::UnlockPinsCounter, 8}});
  GUI_Shop& s = shop();
  Press("Canvas/ShopPanel/Panel/PinsFrame/BuyButton");
  // Two frames are enough for the sweep to start and far too few for it to end.
  Frames(2);
  for (int a = 0; a < 9; ++a) {
    bool sweeping = false;
    // An object can carry several tweens, so only a playing one with the id "10" counts as the
    // sweep.
    for (TweenAnimation* t : TweenAnimation::On(s.pinsAnimations[a]->gameObject()))
      if (t->id == "10" && t->isPlaying()) sweeping = true;
    EXPECT_EQ(sweeping, a == 8) << a;
  }
  EXPECT_TRUE(Shown(s.pinLocks[8])) << "the sweep shows the purchase before the lock goes";
  // Counts the purchase sounds recorded so far; each comparison adds 0 or 1.
  auto flourishes = [&] {
    int n = 0;
    for (auto& r : Records("sound")) n += r["cue"] == "purchase";
    return n;
  };
  EXPECT_EQ(flourishes(), 0) << "not before the reveal";
  Seconds(2.0);
  EXPECT_EQ(Counter(keys::UnlockPinsCounter), 9);
  EXPECT_EQ(Stored(keys::Coins), 4000);
  EXPECT_EQ(flourishes(), 1) << "the item is revealed with its sound";
  EXPECT_FALSE(Shown(s.pinLocks[8]));
  // The ninth purchase completes the page, so both ways of getting another pin head disappear.
  EXPECT_FALSE(Shown(s.unlockPinsButton));
  EXPECT_FALSE(Shown(s.videoADPins));
  // The page is complete: buying does nothing, even with coins enough.
  ASSERT_TRUE(Call("Canvas/ShopPanel", "UnlockRandomPinHead"));
  // One frame will do, as coins are taken at the moment of purchase and not at the end of the
  // sweep.
  Frames(1);
  EXPECT_EQ(Stored(keys::Coins), 4000);
  EXPECT_EQ(Counter(keys::UnlockPinsCounter), 9);
  EXPECT_TRUE(Toasts().empty());
}

TEST_F(Shop, ASecondPurchaseDuringTheSweepIsRefused) {
  Open({{keys::Coins, 3000}});
  GUI_Shop& s = shop();
  Press("Canvas/ShopPanel/Panel/PinsFrame/BuyButton");
  // The price is gone right after the press, before the sweep has run: 3000 - 1000 = 2000.
  ASSERT_EQ(Stored(keys::Coins), 2000);
  EXPECT_FALSE(s.unlockPinsButton->GetComponent<ui::Button>()->interactable);
  // The press meets the disabled button; the direct call goes around the button, so the shop's own
  // method must refuse as well.
  Press("Canvas/ShopPanel/Panel/PinsFrame/BuyButton");
  ASSERT_TRUE(Call("Canvas/ShopPanel", "UnlockRandomPinHead"));
  EXPECT_EQ(Stored(keys::Coins), 2000) << "paid once";
  Seconds(2.0);
  EXPECT_EQ(Counter(keys::UnlockPinsCounter), 1);
  EXPECT_TRUE(s.unlockPinsButton->GetComponent<ui::Button>()->interactable);
  // The end of the sweep arriving again reveals again but buys nothing.
  ASSERT_TRUE(Call("Canvas/ShopPanel", "UnlockPinsTweenFinished"));
  EXPECT_EQ(Counter(keys::UnlockPinsCounter), 1);
  EXPECT_EQ(Stored(keys::Coins), 2000);
  BuyAndSweep("PinsFrame");
  EXPECT_EQ(Counter(keys::UnlockPinsCounter), 2);
  EXPECT_EQ(Stored(keys::Coins), 1000);
  // Two purchases open locks 0 and 1 and no more.
  EXPECT_FALSE(Shown(s.pinLocks[0]));
  EXPECT_FALSE(Shown(s.pinLocks[1]));
  EXPECT_TRUE(Shown(s.pinLocks[2]));
}

TEST_F(Shop, ChoosingPinHeadsAndBalls) {
  // An item can be chosen when its number is not above the counter. No pin heads are bought, so
  // only number 0 is allowed; with three balls bought, ball 3 is allowed and ball 4 is not.
  Open({{keys::UnlockPinsCounter, 0}, {keys::UnlockBallsCounter, 3}});
  struct Case {
    const char* op;
    int arg;
    const char* key;
    int stored;  // -1: nothing chosen
  };
  const Case cases[] = {
      {"SelectPin", 1, keys::SelectedPinNumber, -1}, {"SelectPin", 0, keys::SelectedPinNumber, 0},
      {"SelectPin", 10, keys::SelectedPinNumber, -1}, {"SelectBall", 4, keys::SelectedBall, -1},
      {"SelectBall", 3, keys::SelectedBall, 3},      {"SelectBall", 0, keys::SelectedBall, 0},
  };
  for (const Case& c : cases) {
    // No item has the number 77, so finding it afterwards proves that a refused choice wrote
    // nothing.
    PlayerPrefs::Store().Set(c.key, 77);
    ASSERT_TRUE(Call("Canvas/ShopPanel", c.op, c.arg));
    EXPECT_EQ(Stored(c.key), c.stored < 0 ? 77 : c.stored) << c.op << " " << c.arg;
  }
  // A chosen pin head reaches the game manager; a chosen ball re-creates the set.
  PlayerPrefs::SetInt(keys::UnlockPinsCounter, 9);
  ASSERT_TRUE(Call("Canvas/ShopPanel", "SelectPin", 9));
  EXPECT_EQ(gm().selectedPinNumber, 9);
  EXPECT_TRUE(Shown(shop().showPins));
  EXPECT_TRUE(Shown(shop().pinsToShow[9]));
  EXPECT_TRUE(Shown(shop().pinSelections[9]));
  GameObject* before = gm()._balls.front().get();
  ASSERT_TRUE(Call("Canvas/ShopPanel", "SelectBall", 2));
  // Gives the set of balls a frame to be re-created before the first one is compared with the old
  // pointer, which serves only as an address.
  Frames(1);
  EXPECT_NE(gm()._balls.front().get(), before);
  EXPECT_TRUE(Shown(shop().showBalls));
  EXPECT_FALSE(Shown(shop().showPins));
  EXPECT_TRUE(Shown(shop().ballSelections[2]));
}

TEST_F(Shop, SpecialsAndRewardBalls) {
  Open();
  // Each row names the stored value that opens a special and the item it then selects. Specials 1
  // to 6 alternate between balls and pin heads 10 to 12, one per counter step; 7 to 9 are reward
  // balls 13 to 15.
  struct Case {
    const char* op;
    const char* condKey;
    int condValue;
    const char* key;
    int item;
  };
  const Case cases[] = {
      {"Special01", keys::UnlockRandomCounter, 1, keys::SelectedBall, 10},
      {"Special02", keys::UnlockRandomCounter, 2, keys::SelectedPinNumber, 10},
      {"Special03", keys::UnlockRandomCounter, 3, keys::SelectedBall, 11},
      {"Special04", keys::UnlockRandomCounter, 4, keys::SelectedPinNumber, 11},
      {"Special05", keys::UnlockRandomCounter, 5, keys::SelectedBall, 12},
      {"Special06", keys::UnlockRandomCounter, 6, keys::SelectedPinNumber, 12},
      {"Special07", keys::UnlockLevel10Ball, 1, keys::SelectedBall, 13},
      {"Special08", keys::UnlockLevel20Ball, 1, keys::SelectedBall, 14},
      {"Special09", keys::UnlockLevel30Ball, 1, keys::SelectedBall, 15},
  };
  for (const Case& c : cases) {
    // Both selections go back to 0, which no special selects, so a 0 after the first call means it
    // was refused.
    PlayerPrefs::SetInt(keys::SelectedBall, 0);
    PlayerPrefs::SetInt(keys::SelectedPinNumber, 0);
    // One below the condition: Special03 is tried with a counter of 2, then with 3. For the reward
    // balls this is a flag of 0, then 1.
    PlayerPrefs::SetInt(c.condKey, c.condValue - 1);
    ASSERT_TRUE(Call("Canvas/ShopPanel", c.op));
    EXPECT_EQ(Stored(c.key), 0) << c.op << " before its condition";
    PlayerPrefs::SetInt(c.condKey, c.condValue);
    ASSERT_TRUE(Call("Canvas/ShopPanel", c.op));
    EXPECT_EQ(Stored(c.key), c.item) << c.op;
  }
}

// The special page's own preview: the chosen item where it is one of the page's, else a
// showcase of the page; never blank.
TEST_F(Shop, TheSpecialPagePreviewShowsAnItem) {
  struct Case {
    int ball, pin;
    int shown;  // entry of specialsToShow: 0 the showcase, k item k
  };
  // Ball 11 is special 3 and pin head 12 is special 6. In the last row both choices are specials,
  // and ball 15 (entry 9) wins over pin head 10 (entry 2).
  const Case cases[] = {{0, 0, 0}, {11, 0, 3}, {0, 12, 6}, {15, 10, 9}};
  Open();
  GUI_Shop& s = shop();
  for (const Case& c : cases) {
    PlayerPrefs::SetInt(keys::SelectedBall, c.ball);
    PlayerPrefs::SetInt(keys::SelectedPinNumber, c.pin);
    // The selections were written straight to the preferences, so the panel is closed and reopened
    // to make the shop read them.
    s.gameObject()->SetActive(false);
    s.gameObject()->SetActive(true);  // the opening refresh, and the panel pops in again
    Seconds(0.4);
    Press("Canvas/ShopPanel/Panel/SpecialTab");
    EXPECT_TRUE(Shown(s.showSpecial)) << c.ball << "/" << c.pin;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Shown(s.specialsToShow[i]), i == c.shown) << c.ball << "/" << c.pin << " " << i;
    Press("Canvas/ShopPanel/Panel/PinsTab");
    EXPECT_FALSE(Shown(s.showSpecial));
    EXPECT_TRUE(Shown(s.showPins));
  }
  // Choosing an item on the page shows it through the pin or ball preview alone.
  PlayerPrefs::SetInt(keys::UnlockRandomCounter, 6);
  Press("Canvas/ShopPanel/Panel/SpecialTab");
  ASSERT_TRUE(Call("Canvas/ShopPanel", "SelectSpecial", 4));
  EXPECT_EQ(Stored(keys::SelectedPinNumber), 11);
  EXPECT_FALSE(Shown(s.showSpecial));
  EXPECT_TRUE(Shown(s.pinsToShow[11]));
  // No such item: nothing changes.
  for (int k : {0, 10, -1}) {
    ASSERT_TRUE(Call("Canvas/ShopPanel", "SelectSpecial", k));
    EXPECT_EQ(Stored(keys::SelectedPinNumber), 11) << k;
  }
}

TEST_F(Shop, ClaimBallOpensTheSpecialPage) {
  // Open() is not used here, because the claim itself has to bring up the shop.
  StartWith({{keys::SelectedBall, 13}, {keys::UnlockLevel10Ball, 1}});
  gm().levelCompletedPanel->SetActive(true);
  ASSERT_TRUE(Call("Canvas/LevelCompletedPanel", "ClaimBall"));
  GUI_Shop& s = shop();
  EXPECT_TRUE(s.gameObject()->activeInHierarchy());
  // The opening refresh puts up the pins page, so the claim must switch to the special page after
  // that refresh, or the switch would be undone.
  EXPECT_TRUE(Shown(s.specialFrame));
  EXPECT_FALSE(Shown(s.pinsFrame));
  EXPECT_FALSE(Shown(s.showPins));
  EXPECT_FALSE(Shown(s.showBalls));
  EXPECT_TRUE(Shown(s.ballSelections[13])) << "the opening refresh ran first";
  EXPECT_FALSE(Shown(s.ballLocks[12]));
  EXPECT_FALSE(gm().levelCompleteCheck);
}

TEST_F(Shop, TwoToastsInARowShowOneAfterTheOther) {
  Open({{keys::Coins, 10}});
  Press("Canvas/ShopPanel/Panel/PinsFrame/BuyButton");
  Press("Canvas/ShopPanel/Panel/PinsFrame/BuyButton");
  EXPECT_EQ(Toast::Current(), kNotEnough);
  // The first toast is on screen and the second waits behind it instead of replacing it.
  EXPECT_EQ(Toast::Pending(), 1u);
  // Just past the first toast's time, so the second has had its turn to appear.
  Seconds(Toast::kDuration + 0.1);
  EXPECT_EQ(Toasts(), (std::vector<std::string>{kNotEnough, kNotEnough}));
  EXPECT_EQ(ToastMessage::Instance->toastString, kNotEnough);
}

TEST_F(Shop, WithoutAToastFacilityTheRequestFailsAndIsLogged) {
  // The facility is static and shared with other tests, so it is saved here and put back right
  // after the press, before the checks.
  ToastMessage::Facility saved = ToastMessage::PlatformFacility;
  ToastMessage::PlatformFacility = nullptr;
  Open({{keys::Coins, 10}});
  Press("Canvas/ShopPanel/Panel/PinsFrame/BuyButton");
  ToastMessage::PlatformFacility = saved;
  EXPECT_TRUE(Toasts().empty());
  EXPECT_TRUE(LogContains("ToastMessage.showToastOnUiThread: this platform has no toast facility"));
  EXPECT_EQ(Stored(keys::Coins), 10);
}

// ---- durability in the real program ----

TEST_F(Shop, PurchaseSurvivesAKillDuringItsSweep) {
  namespace fs = std::filesystem;
  fs::path data = tempDir() / "killdata";
  {
    // The inner block closes this store before the program opens the same data directory.
    auto store = SqliteStore::Open(data.string());
    ASSERT_TRUE(store->Set(keys::Coins, 1500));
  }
  WriteFile("killdata/services.json", kAdSettings);
  // Time stands still once the purchase is made, so the sweep can never end by itself.
  fs::path script = WriteScript({
      R"({"do": "press", "target": "Canvas/MenuPanel/ShopButton", "at": 0.5})",
      R"({"do": "press", "target": "Canvas/ShopPanel/Panel/PinsFrame/BuyButton", "at": 1.5})",
      R"({"do": "time_scale", "value": 0})",
      R"({"do": "wait_for", "type": "never", "timeout": 100000})",
  });
  fs::path trace = tempDir() / "kill.trace.jsonl";
  std::string bin = ProgramPath();
  std::vector<std::string> args = {bin, "--headless", "--data-dir", data.string(), "--script", script.string(),
                                   "--trace", trace.string()};
  ChildProcess child(args);
  ASSERT_TRUE(child.started()) << child.error();
  bool bought = false;
  // Polls for at most 600 x 50 ms, about 30 s of real time. The trace is read from the start each
  // round because the program is still writing it; a line caught half written is found in the next
  // round.
  for (int i = 0; i < 600 && !bought; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line))
      if (line.find("\"key\":\"UnlockPinsCounter\"") != std::string::npos) bought = true;
  }
  // SIGKILL cannot be handled, so the program gets no chance to save on its way out. The kill
  // comes before the assertion so that a failed wait does not leave the program running.
  child.Kill(SIGKILL);
  ASSERT_TRUE(bought) << "the purchase never happened";
  // Confirms that the signal ended the program and that it had not already exited by itself.
  ASSERT_TRUE(child.signaled());

  auto store = SqliteStore::Open(data.string());
  // Payment and item must both have survived: 1500 - 1000 = 500 coins, and one pin head counted.
  EXPECT_EQ(store->Get(keys::Coins), 500);
  EXPECT_EQ(store->Get(keys::UnlockPinsCounter), 1);
}

}  // namespace
}  // namespace pf::test
