#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/content/content.hpp"
#include "engine/engine.hpp"
#include "engine/platform/trace.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;

namespace {

struct RecipeContext : LoadContext {
  std::string name = "sounds/test.json";
  const std::string& file() const override { return name; }
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {
    throw std::logic_error("sound recipes hold no object references");
  }
};

std::shared_ptr<const AudioClip> addClip(const std::string& name, const std::string& recipe) {
  RecipeContext ctx;
  ctx.jsonPath = "/" + name;
  return AudioClipLibrary::Add(name, json::parse(recipe), ctx);
}

// One sine tone of `seconds`, plain enough to reason about frame by frame.
std::shared_ptr<const AudioClip> toneClip(const std::string& name, double seconds) {
  return addClip(name, R"({"parts": [{"type": "tone", "freq": 440, "duration": )" + std::to_string(seconds) + "}]}");
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetQuiet(true);
    AudioListener::volume = 1;
    AudioListener::pause = false;
    AudioClipLibrary::SetSynthesis(true);  // a headless session earlier in the process turns it off
    engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<NullAudioBackend>()));
  }
  void TearDown() override {
    Trace::SetSink({});
    AudioListener::volume = 1;
    AudioListener::pause = false;
    AudioClipLibrary::Clear();
  }
  AudioSource* source(const std::string& objectName, std::shared_ptr<const AudioClip> clip) {
    auto* s = engine.scene().CreateObject(objectName)->AddComponent<AudioSource>();
    s->clip.clip = std::move(clip);
    return s;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(0.01);
  }
  Engine engine;
};

TEST_F(AudioTest, NullBackendPlaysForExactlyTheClipLength) {
  auto* s = source("sfx", toneClip("half", 0.5));
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  frames(49);
  EXPECT_TRUE(s->isPlaying()) << "0.49 s into a 0.5 s clip";
  EXPECT_NEAR(s->time(), 0.49, 1e-4);
  frames(2);
  EXPECT_FALSE(s->isPlaying()) << "0.51 s into a 0.5 s clip";
  EXPECT_EQ(s->time(), 0);

  // Play restarts from the start, also mid-way.
  s->Play();
  frames(30);
  s->Play();
  EXPECT_EQ(s->time(), 0);
  frames(45);
  EXPECT_TRUE(s->isPlaying());

  // Pause holds the position and reads as not playing; UnPause goes on from there.
  s->Play();
  frames(20);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  frames(100);
  EXPECT_NEAR(s->time(), 0.2, 1e-4);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  frames(29);
  EXPECT_TRUE(s->isPlaying());
  frames(2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlaybackStateEdges) {
  auto clip = toneClip("short", 0.1);
  auto* looping = source("music", clip);
  looping->loop = true;
  looping->Play();
  frames(35);  // 3.5 loops
  EXPECT_TRUE(looping->isPlaying());
  EXPECT_NEAR(looping->time(), 0.05, 1e-4);

  // Pausing or resuming a source that never played changes nothing (the sound manager
  // pauses and resumes every cue together).
  auto* idle = source("idle", clip);
  idle->Pause();
  idle->UnPause();
  EXPECT_FALSE(idle->isPlaying());
  frames(1);
  EXPECT_FALSE(idle->isPlaying());

  // No clip: nothing sounds.
  auto* empty = source("empty", nullptr);
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());

  // Sound runs in real time: a frozen game does not freeze a clip.
  auto* sfx = source("sfx", clip);
  sfx->Play();
  Time::timeScale = 0;
  frames(11);
  Time::timeScale = 1;
  EXPECT_FALSE(sfx->isPlaying());

  // The listener's pause holds every source where it stands.
  sfx->Play();
  frames(5);
  AudioListener::pause = true;
  frames(50);
  AudioListener::pause = false;
  EXPECT_TRUE(sfx->isPlaying());
  EXPECT_NEAR(sfx->time(), 0.05, 1e-4);

  // Pitch changes the rate; set by game code between plays, it reaches the mixer.
  sfx->pitch = 2;
  sfx->Play();
  frames(6);
  EXPECT_FALSE(sfx->isPlaying());
  sfx->pitch = 1;

  // Stop and deactivation both stop.
  sfx->Play();
  sfx->Stop();
  EXPECT_FALSE(sfx->isPlaying());
  sfx->Play();
  sfx->gameObject()->SetActive(false);
  EXPECT_FALSE(sfx->isPlaying());
}

TEST_F(AudioTest, CopiesAndPlayOnAwake) {
  auto clip = toneClip("click", 0.2);
  auto* original = source("ball", clip);
  original->playOnAwake = false;
  original->Play();
  // A copy (a template instance) has its own voice: silent, and not stopped with the original.
  auto* copy = engine.scene().Instantiate(*original->gameObject())->GetComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isPlaying());
  copy->Play();
  original->Stop();
  EXPECT_TRUE(copy->isPlaying());

  // playOnAwake starts the source each time it becomes active.
  auto tmpl = std::make_shared<GameObject>("music");
  auto* music = tmpl->AddComponent<AudioSource>();
  music->clip.clip = clip;
  music->playOnAwake = true;
  auto* live = engine.scene().Instantiate(*tmpl)->GetComponent<AudioSource>();
  EXPECT_TRUE(live->isPlaying());
  EXPECT_FALSE(music->isPlaying()) << "a template never plays";
  live->gameObject()->SetActive(false);
  live->gameObject()->SetActive(true);
  EXPECT_TRUE(live->isPlaying());
}

TEST_F(AudioTest, EveryPlayIsTracedByCueOrObjectName) {
  std::vector<json> records;
  Trace::SetSink([&](const std::string& type, json fields) {
    if (type == "sound") records.push_back(fields);
  });
  auto clip = toneClip("pop", 0.1);
  auto* cue = source("PopSource", clip);
  cue->cueName = "ballsPop";
  auto* plain = source("Ball(Clone)", clip);
  cue->Play();
  cue->Play();  // again while playing: traced again
  plain->Play();
  source("silent", nullptr)->Play();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], json({{"cue", "ballsPop"}}));
  EXPECT_EQ(records[1], json({{"cue", "ballsPop"}}));
  EXPECT_EQ(records[2], json({{"cue", "Ball(Clone)"}}));
  EXPECT_EQ(records[3], json({{"cue", "silent"}}));
}

// ---- the mixer, as the SDL callback drives it ----

TEST_F(AudioTest, MixerSumsSourcesAtTheirVolumesAndClipsSoftly) {
  auto dc = std::make_shared<AudioClip>();  // a constant level is easy to read back
  dc->name = "dc";
  dc->samples.assign(AudioClip::kSampleRate / 10, 0.25f);
  auto* a = source("a", dc);
  auto* b = source("b", dc);
  a->volume = 0.5f;
  a->Play();
  b->Play();
  AudioListener::volume = 0.8f;
  std::vector<float> out(256);
  Mixer::Shared().Mix(out.data(), static_cast<int>(out.size()), AudioClip::kSampleRate);
  EXPECT_NEAR(out[10], (0.25f * 0.5f + 0.25f) * 0.8f, 1e-5);

  AudioListener::volume = 0;  // the settings' sound switch: everything silent, still playing
  Mixer::Shared().Mix(out.data(), static_cast<int>(out.size()), AudioClip::kSampleRate);
  EXPECT_EQ(out[10], 0);
  EXPECT_TRUE(a->isPlaying());

  // Many loud sources saturate below full scale instead of wrapping or clicking.
  AudioListener::volume = 1;
  std::vector<AudioSource*> crowd;
  for (int i = 0; i < 20; ++i) crowd.push_back(source("c" + std::to_string(i), dc));
  for (auto* s : crowd) s->Play();
  Mixer::Shared().Mix(out.data(), static_cast<int>(out.size()), AudioClip::kSampleRate);
  EXPECT_GT(out[10], 0.9f);
  EXPECT_LE(out[10], 1.0f);

  // A clip mixed to its end stops, and a device at another rate moves by real time.
  for (auto* s : crowd) s->Stop();
  b->Stop();
  a->Play();
  std::vector<float> big(22050);  // 0.5 s at 44.1 kHz covers the 0.1 s clip
  Mixer::Shared().Mix(big.data(), static_cast<int>(big.size()), AudioClip::kSampleRate);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(big.back(), 0);
  a->Play();
  Mixer::Shared().Mix(out.data(), 240, 48000);  // 5 ms
  EXPECT_NEAR(a->time(), 0.005, 1e-6);

  AudioListener::pause = true;
  Mixer::Shared().Mix(out.data(), 240, 48000);
  EXPECT_EQ(out[0], 0);
  EXPECT_NEAR(a->time(), 0.005, 1e-6);
}

// A long clip (music) is not held as samples but made as it plays. Mixed, it sounds sample
// for sample as the same clip held whole: at the clip's rate and others, at other pitches,
// looping over its end.
TEST_F(AudioTest, LongClipsAreMadeAsTheyPlaySampleForSample) {
  // Every kind of part, filtered and shaped, across the stream's block edges (1024 samples),
  // over each other and up to the clip's end.
  auto streamed = addClip("long", R"({"length": 6, "volume": 0.9, "parts": [
      {"type": "tone", "freq": 440, "start": 0.02, "duration": 0.01},
      {"type": "chord", "freqs": [262, 330, 392], "wave": "triangle", "start": 0.5, "duration": 2.3,
       "envelope": {"attack": 0.15, "decay": 0.4, "sustain": 0.7, "release": 0.4}, "filter": {"lowpass": 1400}},
      {"type": "sweep", "freq": 200, "to": 900, "wave": "saw", "start": 1.0, "duration": 3.1, "gain": 0.6},
      {"type": "tone", "freq": 97, "wave": "square", "start": 2.0, "duration": 1.7, "gain": 0.4},
      {"type": "noise", "start": 4.9, "duration": 1.1, "gain": 0.3, "filter": {"lowpass": 900}},
      {"type": "tone", "freq": 523, "start": 5.5, "duration": 0.5, "gain": 2}]})");
  ASSERT_GT(streamed->length(), AudioClip::kStreamedAbove);
  ASSERT_TRUE(streamed->stream);
  EXPECT_TRUE(streamed->samples.empty());
  ASSERT_EQ(streamed->frames, 6u * AudioClip::kSampleRate);

  auto whole = std::make_shared<AudioClip>();
  whole->name = "whole";
  ClipStream reader(streamed->stream);
  for (size_t i = 0; i < streamed->frames; ++i) whole->samples.push_back(reader.At(i));
  EXPECT_EQ(whole->samples[0], streamed->first);
  float peak = 0;
  for (float s : whole->samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.5f);
  EXPECT_LE(peak, 1.0f);
  // Reading back starts again from the beginning and gives the same samples.
  for (size_t i : {200000u, 5u, 1023u, 1024u, 1023u, 2047u, 264599u, 0u}) EXPECT_EQ(reader.At(i), whole->samples[i]) << i;
  EXPECT_EQ(reader.At(streamed->frames), 0);

  struct Case {
    float pitch;
    int rate;
    bool loop;
  };
  for (Case c : {Case{1, AudioClip::kSampleRate, false}, Case{0.37f, 48000, true}, Case{1.9f, 22050, true}}) {
    std::vector<float> heard[2];
    for (int k = 0; k < 2; ++k) {
      auto* s = source("s", k ? whole : streamed);
      s->pitch = c.pitch;
      s->loop = c.loop;
      s->Play();
      std::vector<float> block(1024);
      for (int b = 0; b < c.rate * 7 / 1024; ++b) {  // 7 s: past the end, and round again when looping
        Mixer::Shared().Mix(block.data(), static_cast<int>(block.size()), c.rate);
        heard[k].insert(heard[k].end(), block.begin(), block.end());
      }
      s->Stop();
    }
    auto diff = std::mismatch(heard[0].begin(), heard[0].end(), heard[1].begin());
    EXPECT_EQ(diff.first - heard[0].begin(), heard[0].end() - heard[0].begin())
        << "pitch " << c.pitch << " at " << c.rate << " Hz";
  }

  // One voice playing one long clip after another (a playlist) reads each from its start.
  auto next = addClip("next", R"({"length": 5.5, "parts": [{"type": "chord", "freqs": [330, 415, 494],
      "wave": "saw", "duration": 5.0, "filter": {"lowpass": 2000}}]})");
  ASSERT_TRUE(next->stream);
  auto nextWhole = std::make_shared<AudioClip>();
  ClipStream nextReader(next->stream);
  for (size_t i = 0; i < next->frames; ++i) nextWhole->samples.push_back(nextReader.At(i));
  auto mixed = [](AudioSource* s) {
    s->Play();
    std::vector<float> block(8192);
    Mixer::Shared().Mix(block.data(), static_cast<int>(block.size()), AudioClip::kSampleRate);
    s->Stop();
    return block;
  };
  auto* playlist = source("playlist", streamed);
  mixed(playlist);
  for (auto [clip, reference] : {std::pair{next, nextWhole}, std::pair{streamed, whole}}) {
    playlist->clip.clip = clip;
    EXPECT_EQ(mixed(playlist), mixed(source("reference", reference))) << clip->name;
  }
}

// ---- recipes ----

TEST_F(AudioTest, RecipesSynthesiseToTheirLength) {
  struct Case {
    const char* recipe;
    double seconds;
  };
  const Case cases[] = {
      {R"({"parts": [{"type": "tone", "freq": 440, "start": 0.1, "duration": 0.2}]})", 0.3},
      {R"({"length": 1.5, "parts": [{"type": "tone", "freq": 440, "duration": 0.2}]})", 1.5},
      {R"({"length": 2, "parts": []})", 2},
      {R"({"parts": [{"type": "sweep", "freq": 200, "to": 800, "duration": 0.25, "wave": "saw"},
                     {"type": "noise", "start": 0.5, "duration": 0.25, "filter": {"lowpass": 900}}]})", 0.75},
      {R"({"parts": [{"type": "chord", "freqs": [262, 330, 392], "duration": 0.4, "wave": "triangle",
                      "envelope": {"attack": 0.05, "decay": 0.1, "sustain": 0.5, "release": 0.1}}]})", 0.4},
  };
  for (const Case& c : cases) {
    auto clip = addClip("c", c.recipe);
    EXPECT_NEAR(clip->length(), c.seconds, 1.0 / AudioClip::kSampleRate) << c.recipe;
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 1.0f) << c.recipe;
  }
  // A tone is really there, shaped by its envelope: silent before its start, loud inside,
  // faded to nothing at its end.
  auto clip = addClip("shaped", R"({"parts": [{"type": "tone", "freq": 441, "start": 0.1, "duration": 0.2}]})");
  auto peakIn = [&](double from, double to) {
    float p = 0;
    for (size_t i = static_cast<size_t>(from * 44100); i < static_cast<size_t>(to * 44100); ++i)
      p = std::max(p, std::fabs(clip->samples[i]));
    return p;
  };
  EXPECT_EQ(peakIn(0, 0.1), 0);
  EXPECT_GT(peakIn(0.15, 0.2), 0.9f);
  EXPECT_LT(peakIn(0.2995, 0.3), 0.05f);
  EXPECT_EQ(AudioClipLibrary::Find("shaped"), clip);
}

TEST_F(AudioTest, BadRecipesFailWithTheirPath) {
  struct Case {
    const char* recipe;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {R"({"parts": [], "loop": true})", "/bad/loop", "unknown key \"loop\""},
      {R"({"length": 1})", "/bad", "needs \"parts\""},
      {R"({"parts": []})", "/bad", "zero length"},
      {R"({"length": 0, "parts": []})", "/bad/length", "zero length"},
      {R"({"length": 61, "parts": []})", "/bad/length", "longer than 60 s"},
      {R"({"length": 0.1, "parts": [{"type": "tone", "freq": 440, "duration": 0.2}]})", "/bad/parts/0",
       "after the clip's length"},
      {R"({"parts": [{"type": "buzz", "duration": 1}]})", "/bad/parts/0/type", "unknown part type"},
      {R"({"parts": [{"type": "tone", "duration": 1}]})", "/bad/parts/0", "needs \"freq\""},
      {R"({"parts": [{"type": "tone", "freq": 440}]})", "/bad/parts/0", "needs \"duration\""},
      {R"({"parts": [{"type": "tone", "freq": -440, "duration": 1}]})", "/bad/parts/0/freq", "negative"},
      {R"({"parts": [{"type": "tone", "freq": 30000, "duration": 1}]})", "/bad/parts/0/freq", "below 22050"},
      {R"({"parts": [{"type": "tone", "freq": "A4", "duration": 1}]})", "/bad/parts/0/freq", "must be a number"},
      {R"({"parts": [{"type": "tone", "freq": 440, "duration": 0}]})", "/bad/parts/0/duration", "greater than 0"},
      {R"({"parts": [{"type": "tone", "freq": 440, "to": 880, "duration": 1}]})", "/bad/parts/0/to",
       "unknown key \"to\""},
      {R"({"parts": [{"type": "sweep", "freq": 440, "duration": 1}]})", "/bad/parts/0", "needs \"to\""},
      {R"({"parts": [{"type": "chord", "freqs": [], "duration": 1}]})", "/bad/parts/0/freqs", "non-empty"},
      {R"({"parts": [{"type": "chord", "freqs": [440, -1], "duration": 1}]})", "/bad/parts/0/freqs/1", "negative"},
      {R"({"parts": [{"type": "tone", "freq": 440, "duration": 1, "wave": "pulse"}]})", "/bad/parts/0/wave",
       "unknown wave"},
      {R"({"parts": [{"type": "noise", "duration": 1, "envelope": {"hold": 1}}]})", "/bad/parts/0/envelope/hold",
       "unknown key"},
      {R"({"parts": [{"type": "noise", "duration": 1, "envelope": {"sustain": 2}}]})",
       "/bad/parts/0/envelope/sustain", "0 to 1"},
      {R"({"parts": [{"type": "noise", "duration": 1, "filter": {"lowpass": 0}}]})", "/bad/parts/0/filter/lowpass",
       "greater than 0"},
      {R"({"parts": [{"type": "noise", "duration": 1, "gain": -0.5}]})", "/bad/parts/0/gain", "negative"},
      {R"({"volume": -1, "parts": []})", "/bad/volume", "negative"},
  };
  auto kept = toneClip("bad", 0.1);
  for (const Case& c : cases) {
    try {
      addClip("bad", c.recipe);
      ADD_FAILURE() << "accepted: " << c.recipe;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "sounds/test.json");
      EXPECT_EQ(e.jsonPath(), c.path) << c.recipe;
      EXPECT_NE(e.message().find(c.message), std::string::npos) << c.recipe << " -> " << e.message();
    }
  }
  EXPECT_EQ(AudioClipLibrary::Find("bad"), kept) << "a bad recipe leaves the clip it would replace";
  // Non-finite numbers cannot come from JSON text, but can from a built recipe.
  RecipeContext ctx;
  json inf = {{"parts", json::array({{{"type", "noise"}, {"duration", std::numeric_limits<double>::infinity()}}})}};
  EXPECT_THROW(AudioClipLibrary::Add("inf", inf, ctx), ContentError);
}

TEST_F(AudioTest, ClipFieldNamesAClip) {
  auto clip = toneClip("coin", 0.1);
  const FieldInfo* f = Registry::Of<AudioSource>().findField("clip");
  ASSERT_NE(f, nullptr);
  AudioSource s;
  RecipeContext ctx;
  ctx.jsonPath = "/components/0/clip";
  f->load(s, "coin", ctx);
  EXPECT_EQ(s.clip.clip, clip);
  EXPECT_EQ(f->dump(s), "coin");
  f->load(s, nullptr, ctx);
  EXPECT_FALSE(s.clip);
  EXPECT_EQ(f->dump(s), nullptr);
  try {
    f->load(s, "nope", ctx);
    FAIL();
  } catch (const ContentError& e) {
    EXPECT_EQ(e.jsonPath(), "/components/0/clip");
    EXPECT_NE(e.message().find("unknown sound clip \"nope\""), std::string::npos);
  }
  EXPECT_THROW(f->load(s, 3, ctx), ContentError);

  s.pitch = 0;
  EXPECT_THROW(Registry::Of<AudioSource>().validate(s, ctx), ContentError);
}

// ---- the game's sounds ----

TEST_F(AudioTest, ShippedSoundsLoadThroughTheContentLibrary) {
  namespace fs = std::filesystem;
  ContentLibrary content(fs::path(PINFLOW_SOURCE_DIR) / "content");
  for (const ContentError& e : content.Lint())
    EXPECT_NE(e.file().rfind("sounds/", 0), 0u) << e.what();
  for (const char* cue : {"pinMove", "levelCompletePanel", "levelFailedPanel", "ballsPop",
                          "levelCompleteConfetti", "deathByAcid", "ballsCollide", "levelCompletePreSound"})
    EXPECT_TRUE(AudioClipLibrary::Find(cue)) << "no clip for the cue " << cue;
  for (const char* other : {"buttonClick", "coin", "purchase", "bombFuse", "bombExplosion", "iceBreak", "portal",
                            "splash", "ropeSnap", "ballContact"})
    EXPECT_TRUE(AudioClipLibrary::Find(other)) << other;
  // The music cue plays three pieces of at least a minute each, one after the other: each
  // starts and ends quietly so that the change does not click.
  for (const char* piece : {"music_meadow", "music_workshop", "music_starlight"}) {
    auto music = AudioClipLibrary::Find(piece);
    ASSERT_TRUE(music) << piece;
    EXPECT_GE(music->length(), 60.0) << piece;
    ASSERT_TRUE(music->stream) << piece;  // made as it plays
    ClipStream samples(music->stream);
    EXPECT_LT(std::fabs(samples.At(0)), 0.02f) << piece;
    EXPECT_LT(std::fabs(samples.At(music->frames - 1)), 0.02f) << piece;
  }

  // A fault in a sound file is reported with its file and JSON path.
  test::TempDir dir("pf_sounds_");
  fs::create_directories(dir / "sounds");
  std::ofstream(dir / "sounds" / "bad.json") << R"({"ok": {"parts": [{"type": "noise", "duration": 0.1}]},
    "hum": {"parts": [{"type": "tone", "freq": -50, "duration": 1}]}})";
  auto errors = ContentLibrary(dir).Lint();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file(), "sounds/bad.json");
  EXPECT_EQ(errors[0].jsonPath(), "/hum/parts/0/freq");
}

TEST(AudioSystemTest, WindowedRunFallsBackOrOpensADevice) {
  // Tests run with SDL's dummy audio driver: a device opens without sound hardware.
  Log::SetQuiet(true);
  auto sys = CreateAudioSystem(false);
  ASSERT_NE(sys, nullptr);
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver && std::string(driver) == "dummy") {
    EXPECT_STREQ(sys->backend().name(), "sdl");
  }
  EXPECT_STREQ(CreateAudioSystem(true)->backend().name(), "null");
}

}  // namespace
