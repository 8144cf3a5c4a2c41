// The game's sound beyond the cues: balls knocking by impact speed (rate-limited), a click on
// every button, three pieces of music in turn, and the two switches over all of it.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/ball_contact_sound.hpp"
#include "tests/ui/screens_fixture.hpp"
#include "ui/music_playlist.hpp"

namespace pf::test {
namespace {

class Sound : public ScreensTest {
 protected:
  int Count(const std::string& cue) {
    int n = 0;
    for (auto& r : Records("sound")) n += r["cue"] == cue;
    return n;
  }
};

TEST_F(Sound, BallKnocksFollowTheImpactSpeedAndAreRateLimited) {
  StartWith();
  Time::timeScale = 0;  // the world stands still: only the contacts made up here are heard
  GameObject* ball = gm()._balls.at(0).get();
  auto* knock = ball->GetComponent<BallContactSound>();
  ASSERT_NE(knock, nullptr);
  AudioSource& src = *knock->source;
  auto hit = [&](float speed) {
    Collision2D c;
    c.relativeVelocity = {0, -speed};
    int before = Count("ballContact");
    knock->OnCollisionEnter2D(c);
    return Count("ballContact") > before;
  };
  struct Case {
    float speed;
    bool heard;
    float minVolume, maxVolume;
  } cases[] = {
      {0.5f, false, 0, 0},                                  // resting contacts are silent
      {2.0f, true, 0.05f, 0.2f},                            // a soft knock
      {knock->fullSpeed * 2, true, knock->volume, knock->volume},  // a hard one, at full volume
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Seconds(0.2);  // past both limits
    EXPECT_EQ(hit(c.speed), c.heard);
    if (c.heard) {
      EXPECT_GE(src.volume, c.minVolume - 1e-5f);
      EXPECT_LE(src.volume, c.maxVolume + 1e-5f);
    }
  }
  // One ball: not twice in a row. All balls together: a few per tenth of a second.
  Seconds(0.2);
  EXPECT_TRUE(hit(8));
  EXPECT_FALSE(hit(8)) << "the same ball again at once";
  int heard = 0;
  for (int i = 1; i < 20; ++i) {
    Collision2D c;
    c.relativeVelocity = {0, -8};
    int before = Count("ballContact");
    gm()._balls.at(static_cast<size_t>(i))->GetComponent<BallContactSound>()->OnCollisionEnter2D(c);
    heard += Count("ballContact") > before;
  }
  EXPECT_EQ(heard, BallContactSound::kPerWindow - 1) << "twenty balls at once are not twenty knocks";
}

TEST_F(Sound, EveryButtonClicks) {
  StartWith();
  for (const char* button : {"Canvas/MenuPanel/SettingsButton", "Canvas/SettingsPanel/Panel/Sound/Switch",
                             "Canvas/SettingsPanel/Panel/CloseButton", "Canvas/MenuPanel/ShopButton"}) {
    SCOPED_TRACE(button);
    int before = Count("buttonClick");
    Press(button);
    Seconds(0.5);
    EXPECT_EQ(Count("buttonClick"), before + 1);
  }
}

TEST_F(Sound, MusicPlaysItsPiecesInTurnAndTheSwitchesGovernIt) {
  StartWith();
  auto* list = Find("AudioManager/mainMusic")->GetComponent<MusicPlaylist>();
  AudioSource& music = *list->source;
  ASSERT_EQ(list->pieces.size(), 3u);
  ASSERT_TRUE(music.isPlaying());
  EXPECT_EQ(music.clip.clip, list->pieces[0].clip);
  Seconds(61);
  EXPECT_EQ(music.clip.clip, list->pieces[1].clip) << "the second piece after the first minute";
  EXPECT_TRUE(music.isPlaying());
  // Music off: held where it is, and no later piece starts it again.
  Press("Canvas/MenuPanel/SettingsButton");
  Seconds(0.5);
  Press("Canvas/SettingsPanel/Panel/Music/Switch");
  Seconds(70);
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.clip.clip, list->pieces[1].clip);
  Press("Canvas/SettingsPanel/Panel/Music/Switch");
  EXPECT_TRUE(music.isPlaying());
  // Sound off: every source, knocks and clicks too, goes through the silenced listener.
  Press("Canvas/SettingsPanel/Panel/Sound/Switch");
  EXPECT_EQ(AudioListener::volume.load(), 0.0f);
  Press("Canvas/SettingsPanel/Panel/Sound/Switch");
  EXPECT_EQ(AudioListener::volume.load(), 1.0f);
}

// Every ball into the cup is heard, each chime higher than the last, up to the win; balls
// arriving together share one.
TEST_F(Sound, BallsIntoTheCupChimeHigherAsItFills) {
  StartWith();
  ToFirstBoard();
  Seconds(4);
  TapObject("board:Pin1");
  AudioSource& chime = *Find("AudioManager/cupBall")->GetComponent<AudioSource>();
  std::vector<float> pitches;
  for (int f = 0; f < 1200 && LevelRecords("completed") == 0; ++f) {
    int before = Count("cupBall");
    Frames(1);
    if (Count("cupBall") > before) pitches.push_back(chime.pitch);
  }
  ASSERT_EQ(LevelRecords("completed"), 1);
  ASSERT_GE(pitches.size(), 4u);
  EXPECT_LE(pitches.size(), static_cast<size_t>(gm().gameBalls));
  for (size_t i = 1; i < pitches.size(); ++i) EXPECT_GT(pitches[i], pitches[i - 1]) << i;
  EXPECT_GT(pitches.back() - pitches.front(), 0.5f);
}

// Nothing on the way to and from a result arrives in silence: the camera's slide to the board
// whooshes once, and each result panel's buttons pop in with one sound as they come (2.35 s
// after the panel), not when the panel shows.
TEST_F(Sound, TheSlideWhooshesAndTheResultButtonsPopInHeard) {
  StartWith();
  EXPECT_EQ(Count("whoosh"), 0) << "not at launch";
  ToFirstBoard();
  EXPECT_EQ(Count("whoosh"), 1) << "one slide, one whoosh";
  for (const char* outcome : {"LevelComplete", "LevelFailed"}) {
    SCOPED_TRACE(outcome);
    GameObject* panel = std::string(outcome) == "LevelComplete" ? gm().levelCompletedPanel.get()
                                                                : gm().levelFailedPanel.get();
    int before = Count("popIn");
    ASSERT_TRUE(Call("GameManager", outcome));
    for (int f = 0; f < 600 && !panel->activeSelf(); ++f) Frames(1);
    ASSERT_TRUE(panel->activeSelf());
    Seconds(2.2);
    EXPECT_EQ(Count("popIn"), before) << "not before the buttons come";
    Seconds(0.5);
    EXPECT_EQ(Count("popIn"), before + 1);
    Seconds(2.0);
    EXPECT_EQ(Count("popIn"), before + 1) << "once per showing";
    Call("GameManager", "RestartLevel");
    gm().levelCompletedPanel->SetActive(false);
    gm().levelFailedPanel->SetActive(false);
    gm()._levelFailedOnce = false;
    Frames(2);
  }
}

}  // namespace
}  // namespace pf::test
