// The menu, pause, quit and settings panels and the two result panels on the shipped scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/screen.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/progress_keys.hpp"
#include "pieces/menu_flap.hpp"
#include "pieces/ropes.hpp"
#include "services/tovrin_ads_manager.hpp"
#include "sound/audio_manager.hpp"
#include "tests/ui/screens_fixture.hpp"
#include "ui/gui_complete.hpp"
#include "ui/gui_main_menu.hpp"
#include "ui/gui_settings.hpp"

namespace pf::test {
namespace {

constexpr const char* kMenu = "Canvas/MenuPanel";
constexpr const char* kPause = "Canvas/PausePanel";
constexpr const char* kSettings = "Canvas/SettingsPanel";
constexpr const char* kComplete = "Canvas/LevelCompletedPanel";
constexpr const char* kFailed = "Canvas/LevelFailedPanel";

// Slot 0 of each list is the main panel and slots 1 to 3 are the reward cards for 10, 20 and 30
// levels. The times are seconds since WatchComplete showed the panel, so they compare directly
// with the delays the tests expect.
struct Entrance {
  std::vector<double> panel, knight, buttons;  // game time each set's tween began, -1: never
  double keyAt = -1;                           // when a reward key was first stored
};

class Screens : public ScreensTest {
 protected:
  // Shows the complete panel at the current time and watches its tweens for `seconds`.
  Entrance WatchComplete(double seconds, double hideAfter = -1) {
    // The tweens are polled once a frame, before the frame runs, so a start may be noticed up to a
    // frame late; the tests' tolerances allow for that.
    GameManager& gm = *GameManager::Instance;
    auto* panel = gm.levelCompletedPanel->GetComponent<GUI_Complete>();
    Entrance e{std::vector<double>(4, -1), std::vector<double>(4, -1), std::vector<double>(4, -1)};
    double t0 = Time::time;
    gm.levelCompletedPanel->SetActive(true);
    while (Time::time - t0 < seconds) {
      // A negative hideAfter leaves the panel up. Hiding it does not end the watch: the loop runs
      // on to the full time, so that a tween or key which still came after the hiding would be
      // caught.
      if (hideAfter >= 0 && Time::time - t0 >= hideAfter) gm.levelCompletedPanel->SetActive(false);
      for (size_t i = 0; i < 4; ++i) {
        // Keeps the first forward start only: a slot already set is left alone, and a tween
        // running backwards does not count as an entrance.
        auto mark = [&](std::vector<double>& v, TweenAnimation& tw) {
          if (v[i] < 0 && tw.isPlaying() && !tw.isBackwards()) v[i] = Time::time - t0;
        };
        mark(e.panel, *panel->panelAnimation[i]);
        mark(e.knight, *panel->knightAnimation[i]);
        mark(e.buttons, *panel->buttonAnimation[i]);
      }
      // Tests for a key being present, not for its value, so keyAt means something only when none
      // of the three was stored before. RewardCheckOnlyAtTenTwentyAndThirty writes zeros to them
      // first and reads the stored values instead.
      if (e.keyAt < 0 && (PlayerPrefs::HasKey(keys::UnlockLevel10Ball) || PlayerPrefs::HasKey(keys::UnlockLevel20Ball) ||
                          PlayerPrefs::HasKey(keys::UnlockLevel30Ball)))
        e.keyAt = Time::time - t0;
      Frames(1);
    }
    return e;
  }
};

int CameraMoves(const std::vector<json>& records) {
  int n = 0;
  for (auto& r : records)
    if (r["event"] == "move") ++n;
  return n;
}

TEST_F(Screens, PlayFirstReleasesTheRopeLaterPressesSlideTheCamera) {
  StartWith();
  auto* menu = Find(kMenu)->GetComponent<GUI_MainMenu>();
  ASSERT_TRUE(menu->_ropes);
  HingeJoint2D* top = menu->_ropes->hingeToBreak.get();
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->enabled());

  Press("Canvas/MenuPanel/PlayButton");
  EXPECT_TRUE(menu->_check);
  EXPECT_FALSE(top->enabled());
  EXPECT_FALSE(On(kMenu));
  EXPECT_EQ(CameraMoves(Records("camera")), 0) << "the first press moves no camera";

  // Back home with the menu shown again: the press slides the camera down one board.
  gm().GoToHome();
  gm().menuPanel->SetActive(true);
  // New records come at the end, so the old size is the index of the first new one: with 3 records
  // before, after[3] is what this press wrote. The ASSERT_GT has to stand before that index is
  // used.
  size_t before = Records("camera").size();
  Press("Canvas/MenuPanel/PlayButton");
  auto after = Records("camera");
  ASSERT_GT(after.size(), before);
  EXPECT_EQ(after[before]["event"], "move");
  EXPECT_FLOAT_EQ(after[before]["targetY"].get<float>(), cam().targetPositionY);
  EXPECT_FALSE(On(kMenu));
}

// Back on the menu after a board, the ball set waits in the hopper on a closed flap (it
// does not drain away); Play swings the flap open and the set pours down to the board.
TEST_F(Screens, TheMenuHoldsItsBallsAfterHome) {
  StartWith();
  ToFirstBoard();
  Press("Canvas/GameplayPanel/PauseButton");
  Seconds(0.4);
  Press("Canvas/PausePanel/Panel/HomeButton");
  ASSERT_TRUE(On(kMenu));
  auto* flap = Find("Menu/MenuFlap")->GetComponent<MenuFlap>();
  Seconds(4.0);
  EXPECT_TRUE(flap->gameObject()->activeInHierarchy());
  EXPECT_TRUE(flap->closed());
  EXPECT_TRUE(On("Menu/menuPipe01")) << "the inlet pours the set back in, as at launch";
  for (auto& b : gm()._balls) EXPECT_GT(b->transform.position().y, 11.0f) << "a ball left the hopper";

  Press("Canvas/MenuPanel/PlayButton");
  EXPECT_FALSE(On(kMenu));
  Seconds(1.0);
  EXPECT_FALSE(flap->closed());
  bool arrived = false;
  // Waits for the inlet pipe to be switched off rather than for a fixed time. The limit of 600
  // frames, 10 seconds at 60 a second, lets the test fail instead of hanging if a ball gets stuck.
  for (int i = 0; i < 600 && !arrived; ++i) {
    Frames(1);
    arrived = !On("Menu/menuPipe01");  // closed once every ball has entered the board
  }
  EXPECT_TRUE(arrived) << "the set reached the board";
}

// The menu moves while it waits, and Play takes its widgets away in a slide, not in one frame.
TEST_F(Screens, TheMenuBreathesAndSlidesAway) {
  StartWith();
  Seconds(1.0);
  GameObject* play = Find("Canvas/MenuPanel/PlayButton");
  GameObject* star = Find("Canvas/MenuPanel/TitleBox/Sparkles/Sparkle0");
  GameObject* cloud = Find("Menu/Cloud0");
  float p0 = play->transform.localScale.x, s0 = star->transform.localScale.x, c0 = cloud->transform.position().x;
  Seconds(0.45);
  EXPECT_GT(std::fabs(play->transform.localScale.x - p0), 0.01f) << "PLAY breathes";
  EXPECT_GT(std::fabs(star->transform.localScale.x - s0), 0.05f) << "the stars twinkle";
  EXPECT_GT(std::fabs(cloud->transform.position().x - c0), 0.01f) << "the clouds drift";

  Press("Canvas/MenuPanel/PlayButton");
  EXPECT_FALSE(On(kMenu)) << "the menu itself goes at once";
  ASSERT_TRUE(On("Canvas/MenuExit"));
  auto rect = [&](const char* path) { return Find(path)->GetComponent<ui::RectTransform>()->screenRect(); };
  // Screen y grows upwards, so the title must gain y and the button lose it. Both starting
  // rectangles are taken before time moves on, as the slide is measured against them.
  ui::Rect title0 = rect("Canvas/MenuExit/Up/TitleBox"), play0 = rect("Canvas/MenuExit/Down/PlayButton");
  EXPECT_NEAR(play0.y, rect("Canvas/MenuPanel/PlayButton").y, 2.0f) << "the copy starts where the button was";
  Seconds(0.3);
  EXPECT_GT(rect("Canvas/MenuExit/Up/TitleBox").y, title0.y) << "the title leaves upwards";
  EXPECT_LT(rect("Canvas/MenuExit/Down/PlayButton").y, play0.y) << "PLAY leaves downwards";
  Seconds(0.3);
  EXPECT_FALSE(On("Canvas/MenuExit"));
}

// On boards with the start pipe left, right and in the middle, the bar's items keep clear of
// the pipe head (and so of the balls pouring down it) and inside the safe margins.
class TopBarOnBoards : public Screens, public ::testing::WithParamInterface<int> {};
TEST_P(TopBarOnBoards, KeepsClearOfTheStartPipe) {
  // The stored count decides the board: for level 3 the count is 2, so the game opens on the third
  // board. StartWith stores it before the game starts.
  int level = GetParam();
  StartWith({{keys::LevelCompleted, level - 1}});
  ToFirstBoard();
  GameObject* head = gm()._currentLevel->Find("StartPipeHead");
  ASSERT_NE(head, nullptr);
  Camera& cam = *Camera::main();
  Vec3 at = head->transform.position();
  float left = cam.WorldToScreenPoint({at.x - 1.3f, at.y, 0}).x, right = cam.WorldToScreenPoint({at.x + 1.3f, at.y, 0}).x;
  float width = static_cast<float>(Screen::width);
  for (const char* item : {"PauseButton", "CoinBox", "TopBar", "Level"}) {
    ui::Rect r = Find(std::string("Canvas/GameplayPanel/") + item)->GetComponent<ui::RectTransform>()->screenRect();
    // An item passes if it lies wholly to one side of the pipe head. It must also keep 5% of the
    // width free at both edges: on a screen 1000 pixels wide, it has to fit between 50 and 950.
    EXPECT_TRUE(r.x + r.width <= left || r.x >= right) << item << " covers the pipe";
    EXPECT_GE(r.x, 0.05f * width) << item;
    EXPECT_LE(r.x + r.width, 0.95f * width) << item;
  }
  Press("Canvas/GameplayPanel/PauseButton");
  EXPECT_TRUE(On(kPause)) << "the pause button works where it went";
}
INSTANTIATE_TEST_SUITE_P(Levels, TopBarOnBoards, ::testing::Values(1, 2, 3));  // left, right, middle

TEST_F(Screens, PauseResumeRestartAndHome) {
  StartWith();
  ToFirstBoard();
  ASSERT_TRUE(On("Canvas/GameplayPanel"));
  Press("Canvas/GameplayPanel/PauseButton");
  EXPECT_EQ(Time::timeScale, 0);
  EXPECT_TRUE(On(kPause));
  Seconds(0.4);  // the entrance runs while the game stands still
  Press("Canvas/PausePanel/Panel/ResumeButton");
  EXPECT_EQ(Time::timeScale, 1);
  Seconds(0.4);
  EXPECT_FALSE(On(kPause)) << "the exit plays, then the panel hides";

  Press("Canvas/GameplayPanel/PauseButton");
  Seconds(0.4);
  // Unlike Resume, whose exit is given 0.4 s to play, Restart and Home must have hidden the panel
  // by the time the press returns, so no wait stands before the checks.
  Press("Canvas/PausePanel/Panel/RestartButton");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(On(kPause));
  EXPECT_TRUE(On("Canvas/GameplayPanel"));

  Press("Canvas/GameplayPanel/PauseButton");
  Seconds(0.4);
  Press("Canvas/PausePanel/Panel/HomeButton");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(On(kPause));
  EXPECT_FALSE(On("Canvas/GameplayPanel"));
  EXPECT_TRUE(On(kMenu));
  // Height 0 is where the camera stands for the menu; the first board lies below it, at a negative
  // y.
  EXPECT_FLOAT_EQ(cam().transform().position().y, 0);

  // Resume without a pause only sets the scale it already has.
  ASSERT_TRUE(Call(kPause, "ResumeGameButton"));
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(Screens, SoundAndMusicSwitches) {
  StartWith();
  AudioSource& music = *AudioManager::Instance->mainMusic;
  ASSERT_TRUE(music.isPlaying());
  Press("Canvas/MenuPanel/SettingsButton");
  Seconds(0.4);
  const std::string s = std::string(kSettings) + "/Panel/";

  Press(s + "Sound/Switch");
  EXPECT_EQ(AudioListener::volume.load(), 0.0f);
  EXPECT_FALSE(On(s + "Sound/Switch/On"));
  EXPECT_TRUE(On(s + "Sound/Switch/Off"));
  // Off reads as off: a grey cover over the whole switch, and a strike across its icon.
  for (const char* row : {"Sound", "Music"}) {
    // Both rows are looked at though only Sound has been switched: Find reaches the Music cover
    // while it is hidden, so its colour and size can be read as well.
    GameObject* grey = Find(s + row + "/Switch/Off/Grey");
    ASSERT_NE(grey, nullptr) << row;
    auto* img = grey->GetComponent<ui::Image>();
    ASSERT_NE(img, nullptr);
    // The gap between the strongest and the weakest colour channel: 0 for a pure grey, 0.1 for
    // (0.5, 0.55, 0.6), which passes, and 1 for a pure red, which does not.
    float spread = std::max({img->color.r, img->color.g, img->color.b}) - std::min({img->color.r, img->color.g, img->color.b});
    EXPECT_LT(spread, 0.15f) << row << ": the cover is grey, not a colour";
    ui::Rect cover = grey->GetComponent<ui::RectTransform>()->screenRect();
    ui::Rect sw = Find(s + row + "/Switch")->GetComponent<ui::RectTransform>()->screenRect();
    EXPECT_NEAR(cover.width, sw.width, 0.5f) << row;
    EXPECT_NEAR(cover.height, sw.height, 0.5f) << row;
    EXPECT_NE(Find(s + row + "/Switch/Off/Strike"), nullptr) << row;
  }
  EXPECT_TRUE(On(s + "Sound/Switch/Off/Strike"));
  Press(s + "Sound/Switch");
  EXPECT_EQ(AudioListener::volume.load(), 1.0f);
  EXPECT_TRUE(On(s + "Sound/Switch/On"));
  EXPECT_FALSE(On(s + "Sound/Switch/Off"));

  Press(s + "Music/Switch");
  EXPECT_FALSE(music.isPlaying());
  EXPECT_FALSE(On(s + "Music/Switch/On"));
  EXPECT_TRUE(On(s + "Music/Switch/Off"));
  Press(s + "Music/Switch");
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(On(s + "Music/Switch/On"));

  Press(s + "CloseButton");
  Seconds(0.4);
  EXPECT_FALSE(On(kSettings));
}

TEST_F(Screens, MusicSwitchedOffStaysSilentAfterTheBackground) {
  StartWith();
  AudioSource& music = *AudioManager::Instance->mainMusic;
  AudioSource& pin = *AudioManager::Instance->pinMove;
  // A second cue is set playing to tell the resume apart from the switch: coming back from the
  // background must restart this one and leave the music as the player set it.
  pin.Play();
  ASSERT_TRUE(Call(kSettings, "ToggleMusic"));
  ASSERT_FALSE(music.isPlaying());
  actions().SetApplicationPaused(true);
  Frames(1);
  actions().SetApplicationPaused(false);
  Frames(1);
  EXPECT_FALSE(music.isPlaying()) << "the switch shows off, so the music stays paused";
  EXPECT_TRUE(pin.isPlaying()) << "the other cues resume";

  ASSERT_TRUE(Call(kSettings, "ToggleMusic"));
  actions().SetApplicationPaused(true);
  Frames(1);
  EXPECT_FALSE(music.isPlaying());
  actions().SetApplicationPaused(false);
  Frames(1);
  EXPECT_TRUE(music.isPlaying());
}

TEST_F(Screens, PrivacyPolicyOpensOnlyWebLinks) {
  std::vector<std::string> opened;
  Platform::SetOpenUrlHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  StartWith();
  ASSERT_TRUE(Call(kSettings, "PrivacyPolicy"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], gm().privacyPolicyLink);
  // rfind with position 0 can match only at the very start, so this asks whether the link begins
  // with the https scheme.
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u);

  for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "; rm -rf ~", ""}) {
    gm().privacyPolicyLink = link;
    ASSERT_TRUE(Call(kSettings, "PrivacyPolicy"));
    EXPECT_EQ(opened.size(), 1u) << link;
    EXPECT_TRUE(LogContains("refused to open a link")) << link;
  }
  // The handler refers to the local vector, so it must not outlive this test.
  Platform::SetOpenUrlHandler(nullptr);
}

TEST_F(Screens, QuitYesQuitsNoCloses) {
  StartWith();
  gm().quitGamePanel->SetActive(true);
  Seconds(0.4);
  Press("Canvas/QuitGamePanel/Panel/NoButton");
  Seconds(0.4);
  EXPECT_FALSE(On("Canvas/QuitGamePanel"));
  EXPECT_FALSE(Platform::quitRequested());
  gm().quitGamePanel->SetActive(true);
  Seconds(0.4);
  Press("Canvas/QuitGamePanel/Panel/YesButton");
  EXPECT_TRUE(Platform::quitRequested());
  // The request is held by Platform, outside the game's objects, so it is cleared here to keep it
  // from reaching a later test.
  Platform::ClearQuit();
}

TEST_F(Screens, FreeCoinsOfferAsksForTheVideoAndPays) {
  StartWith();
  Seconds(1.5);  // the offer slides in and the video loads
  Press("Canvas/MenuPanel/FreeCoins");
  EXPECT_EQ(TovrinAdsManager::Instance->RewardedID, 3);
  ASSERT_TRUE(actions().Ad("earn"));
  Frames(2);
  EXPECT_EQ(Stored(keys::Coins), 500);
  EXPECT_EQ(Find("Canvas/MenuPanel/CoinBox/Coins")->GetComponent<ui::Text>()->text, "500");
}

// ---- the complete panel ----

TEST_F(Screens, CompletePanelEntranceAndTheRewardAtTen) {
  StartWith({{keys::LevelCompleted, 2}});
  // Raised to 10 only after the start, as completing a level would do, because the reward is
  // decided when the panel is shown and not at launch.
  PlayerPrefs::SetInt(keys::LevelCompleted, 10);
  size_t cues = Records("sound").size();
  Entrance e = WatchComplete(5.5);
  auto sounds = Records("sound");
  ASSERT_GT(sounds.size(), cues);
  EXPECT_EQ(sounds[cues]["cue"], "levelCompletePanel");
  const double frame = 1.0 / 60 + 1e-6;
  EXPECT_NEAR(e.panel[0], 0.1, frame);
  EXPECT_NEAR(e.knight[0], 0.85, frame);
  EXPECT_NEAR(e.buttons[0], 2.35, frame);
  EXPECT_NEAR(e.keyAt, 2.35, frame);
  // The reward card repeats the main panel's entrance, counted from the moment the main buttons
  // begin: 2.35 + 0.1 = 2.45, 2.35 + 0.85 = 3.2 and 2.35 + 2.35 = 4.7. It gets two frames of
  // tolerance, since the start it counts from may itself be a frame late.
  EXPECT_NEAR(e.panel[1], 2.45, 2 * frame);
  EXPECT_NEAR(e.knight[1], 3.2, 2 * frame);
  EXPECT_NEAR(e.buttons[1], 4.7, 2 * frame);
  EXPECT_EQ(Stored(keys::UnlockLevel10Ball), 1);
  EXPECT_TRUE(On(kComplete)) << "the main panel stays up";
  for (size_t i : {2u, 3u}) EXPECT_LT(e.panel[i], 0) << i;
  // The three stars, then the reward card's two balls once it has come in; the other reward
  // cards, never shown, stay silent.
  int stamps = 0;
  for (size_t i = cues; i < sounds.size(); ++i) stamps += sounds[i]["cue"] == "starStamp";
  EXPECT_EQ(stamps, 5);
  // The reward card lies over the main panel's buttons and takes the taps that land on it: a tap
  // there neither restarts, goes home nor asks for a video.
  for (const char* b : {"RestartButton", "HomeButton", "DoubleCoinsButton"}) {
    // The hit test has to find something at the centre of each main-panel button. An empty name
    // means that what took the tap has no button; only the centre of DoubleCoinsButton falls on a
    // NextButton.
    auto* rt = Find(std::string(kComplete) + "/Panel/Buttons/" + b)->GetComponent<ui::RectTransform>();
    ASSERT_NE(rt, nullptr) << b;
    auto hit = ui::UiSystem::Current()->HitTest(rt->screenRect().center());
    ASSERT_TRUE(hit) << b;
    EXPECT_EQ(hit.button == nullptr ? std::string() : hit.button->gameObject()->name(),
              std::string(b) == "DoubleCoinsButton" ? "NextButton" : "")
        << b << " is reached through the reward card";
  }
}

TEST_F(Screens, RewardCheckOnlyAtTenTwentyAndThirty) {
  struct Case {
    int completed;
    int set;  // reward set that comes in, 0: none
  };
  // Only the exact counts bring a card in: 11 and 15 are past ten, and 31 is past thirty, yet they
  // give none. A check written as "at least" would fail here.
  const Case cases[] = {{9, 0}, {10, 1}, {11, 0}, {15, 0}, {20, 2}, {30, 3}, {31, 0}};
  const char* keysBySet[] = {nullptr, keys::UnlockLevel10Ball, keys::UnlockLevel20Ball, keys::UnlockLevel30Ball};
  StartWith();
  for (const Case& c : cases) {
    // The cases share one launch, so the keys are put back to 0 first; otherwise the 1 left by the
    // case at 10 would still be there when 11 is checked.
    for (const char* k : {keys::UnlockLevel10Ball, keys::UnlockLevel20Ball, keys::UnlockLevel30Ball})
      PlayerPrefs::Store().Set(k, 0);
    PlayerPrefs::SetInt(keys::LevelCompleted, c.completed);
    Entrance e = WatchComplete(3.0);
    gm().levelCompletedPanel->SetActive(false);
    Frames(1);
    for (int set = 1; set <= 3; ++set) {
      bool expected = set == c.set;
      EXPECT_EQ(e.panel[static_cast<size_t>(set)] >= 0, expected) << c.completed << " set " << set;
      EXPECT_EQ(Stored(keysBySet[set]), expected ? 1 : 0) << c.completed << " set " << set;
    }
  }
}

TEST_F(Screens, CompletePanelHiddenEarlyChecksNothing) {
  StartWith();
  PlayerPrefs::SetInt(keys::LevelCompleted, 10);
  // By 1.0 s the panel and knight tweens have begun (0.1 and 0.85 s), but the buttons and the
  // reward check, both due at 2.35 s, have not. Watching on to 4 s shows that hiding the panel
  // cancels them.
  Entrance e = WatchComplete(4.0, 1.0);
  EXPECT_FALSE(PlayerPrefs::HasKey(keys::UnlockLevel10Ball));
  EXPECT_LT(e.buttons[0], 0);
  EXPECT_LT(e.panel[1], 0);
  // Shown again, it starts afresh.
  Entrance again = WatchComplete(3.0);
  EXPECT_NEAR(again.panel[0], 0.1, 1.0 / 60 + 1e-6);
  EXPECT_EQ(Stored(keys::UnlockLevel10Ball), 1);
}

TEST_F(Screens, CompleteRestartPlaysTheSameLevelAndTakesBackTheCount) {
  StartWith();
  ToFirstBoard();
  gm().levelCoinsGained = 150;
  CompleteLevel();
  ASSERT_TRUE(On(kComplete));
  // Completion has already moved on to level 2 and raised the count to 1, so Restart has two
  // things to undo: the number goes from 2 to 1 and the count from 1 to 0.
  ASSERT_EQ(gm().currentLevelNumber, 2);
  ASSERT_EQ(Stored(keys::LevelCompleted), 1);
  Press("Canvas/LevelCompletedPanel/Panel/Buttons/RestartButton");
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_EQ(Stored(keys::LevelCompleted), 0);
  EXPECT_EQ(Stored(keys::Coins), 150) << "the award stays";
  EXPECT_FALSE(gm().levelCompleteCheck);
  EXPECT_FALSE(On(kComplete));
  EXPECT_TRUE(On("Canvas/GameplayPanel"));

  // With the check already clear the number still goes down and the count stays.
  gm().currentLevelNumber = 2;
  ASSERT_TRUE(Call(kComplete, "Restart"));
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_EQ(Stored(keys::LevelCompleted), 0);
}

TEST_F(Screens, CompleteHomeReturnsToTheMenu) {
  StartWith();
  ToFirstBoard();
  CompleteLevel();
  Press("Canvas/LevelCompletedPanel/Panel/Buttons/HomeButton");
  EXPECT_FALSE(gm().levelCompleteCheck);
  EXPECT_FALSE(On(kComplete));
  EXPECT_FALSE(On("Canvas/GameplayPanel"));
  EXPECT_TRUE(On(kMenu));
  EXPECT_FLOAT_EQ(cam().transform().position().y, 0);
}

TEST_F(Screens, NextAfterTheLastLevelStartsAgainFromOne) {
  // Must be set before StartWith, which starts the game. It is asked from the shipped levels, so
  // the test still covers the wrap when levels are added.
  startLevel = ShippedLevelCount();  // the last level
  StartWith();
  ToFirstBoard();
  ASSERT_EQ(gm().currentLevelNumber, gm().numberOfLevels);
  CompleteLevel();
  ASSERT_EQ(Stored(keys::LevelCompleted), gm().numberOfLevels);
  Press("Canvas/LevelCompletedPanel/Panel/Buttons/NextButton");
  EXPECT_EQ(Stored(keys::LevelCompleted), 0);
  EXPECT_EQ(gm().currentLevelNumber, 1);
  EXPECT_FALSE(gm().levelCompleteCheck);
  EXPECT_FALSE(On(kComplete));
  // The number alone could be reset without a new board, so the last board record must show that
  // level 1 was really built.
  auto boards = Records("board");
  ASSERT_FALSE(boards.empty());
  EXPECT_EQ(boards.back()["action"], "create");
  EXPECT_EQ(boards.back()["level"], 1);
}

TEST_F(Screens, DoubleCoinsAndSkipRecordTheKindEvenWithoutAVideo) {
  StartWith();
  ToFirstBoard();
  CompleteLevel();
  // The only rewarded video is used up by the first request; the second finds none loaded.
  Press("Canvas/LevelCompletedPanel/Panel/Buttons/DoubleCoinsButton");
  EXPECT_EQ(TovrinAdsManager::Instance->RewardedID, 1);
  // The video is closed without being earned, and the balance is noted only after that, so the
  // last check covers Next, the failure and the skip.
  ASSERT_TRUE(actions().Ad("close"));
  Frames(2);
  int coins = Stored(keys::Coins);
  Press("Canvas/LevelCompletedPanel/Panel/Buttons/NextButton");
  Seconds(2);
  FailLevel();
  ASSERT_TRUE(On(kFailed));
  ASSERT_TRUE(gm()._levelFailedOnce);
  Press("Canvas/LevelFailedPanel/Panel/Buttons/SkipButton");
  // The kind is noted even when no video can be shown, and the failure flag is cleared too, though
  // the panel stays up.
  EXPECT_EQ(TovrinAdsManager::Instance->RewardedID, 2);
  EXPECT_FALSE(gm()._levelFailedOnce);
  EXPECT_TRUE(On(kFailed)) << "nothing visible happens";
  EXPECT_EQ(Stored(keys::Coins), coins);
}

TEST_F(Screens, FailedRestartAndHomeClearTheFailure) {
  StartWith();
  ToFirstBoard();
  FailLevel();
  ASSERT_TRUE(On(kFailed));
  Press("Canvas/LevelFailedPanel/Panel/Buttons/RestartButton");
  EXPECT_FALSE(gm()._levelFailedOnce);
  EXPECT_FALSE(On(kFailed));
  EXPECT_TRUE(On("Canvas/GameplayPanel"));

  // Failed again on the restarted board, so that Home is tried from a failure of its own and not
  // from the state Restart left.
  FailLevel();
  Press("Canvas/LevelFailedPanel/Panel/Buttons/HomeButton");
  EXPECT_FALSE(gm()._levelFailedOnce);
  EXPECT_FALSE(On(kFailed));
  EXPECT_TRUE(On(kMenu));
  EXPECT_FLOAT_EQ(cam().transform().position().y, 0);
}

}  // namespace
}  // namespace pf::test
