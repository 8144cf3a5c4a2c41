#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/input/input.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/render/screen.hpp"

using namespace pf;

namespace {

// What the game saw in one frame's Update.
struct Seen {
  bool down, held, up, escape, space;
  Vec2 pos;
};

struct InputProbe : Component {
  std::vector<Seen> frames;
  std::vector<bool> pauses;
  void Update() override {
    frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                      Input::GetKeyDown(KeyCode::Escape), Input::GetKeyDown(KeyCode::Space), Input::mousePosition()});
  }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

// Another source or system that starts the frame's input, as the headless runner may.
struct FrameStarter : EngineSystem {
  std::function<void()> feed;
  void BeginFrame() override {
    Input::BeginFrame();
    if (feed) feed();
  }
};

SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event key(SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}
SDL_Event window(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  return e;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    // A 540x960 screen drawn at twice its size, letterboxed 10 px from the left, 20 from the top.
    Screen::width = 540;
    Screen::height = 960;
    Screen::viewportX = 10;
    Screen::viewportY = 20;
    Screen::windowScale = 2;
    probe = engine.scene().CreateObject("probe")->AddComponent<InputProbe>();
    starter = engine.AddSystem(std::make_unique<FrameStarter>());
  }
  void TearDown() override {
    Screen::viewportX = Screen::viewportY = 0;
    Screen::windowScale = 1;
    // Lift any finger a test left down, so the next one starts clean.
    for (SDL_FingerID id = 1; id <= 3; ++id) HandleSdlEvent(finger(SDL_FINGERUP, id, 0, 0), engine);
    Input::Reset();
  }
  // Events polled right before the frame, as the window loop does.
  const Seen& frame(std::initializer_list<SDL_Event> events = {}) {
    for (const SDL_Event& e : events) HandleSdlEvent(e, engine);
    engine.Frame(1.0 / 60);
    return probe->frames.back();
  }
  Engine engine;
  InputProbe* probe = nullptr;
  FrameStarter* starter = nullptr;
};

TEST_F(InputTest, MouseDrivesThePrimaryPointer) {
  // Window pixel (210, 140) is screen (100, 900): origin bottom left, viewport offset removed.
  const Seen& d = frame({mouseButton(SDL_MOUSEBUTTONDOWN, 210, 140)});
  EXPECT_TRUE(d.down);
  EXPECT_TRUE(d.held);
  EXPECT_FLOAT_EQ(d.pos.x, 100);
  EXPECT_FLOAT_EQ(d.pos.y, 900);

  const Seen& h = frame({mouseMotion(410, 1020)});
  EXPECT_FALSE(h.down) << "a press is seen by one frame only";
  EXPECT_TRUE(h.held);
  EXPECT_FLOAT_EQ(h.pos.x, 200);
  EXPECT_FLOAT_EQ(h.pos.y, 460);

  // Other buttons and the mouse events SDL makes up from touches are ignored.
  const Seen& o = frame({mouseButton(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_RIGHT),
                         mouseButton(SDL_MOUSEBUTTONUP, 0, 0, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                         mouseMotion(0, 0, SDL_TOUCH_MOUSEID)});
  EXPECT_TRUE(o.held);
  EXPECT_FLOAT_EQ(o.pos.x, 200);

  const Seen& u = frame({mouseButton(SDL_MOUSEBUTTONUP, 410, 1020)});
  EXPECT_TRUE(u.up);
  EXPECT_FALSE(u.held);
  EXPECT_FALSE(frame().up);

  // A click quicker than a frame still reads as a press in the next frame.
  const Seen& q = frame({mouseButton(SDL_MOUSEBUTTONDOWN, 210, 140), mouseButton(SDL_MOUSEBUTTONUP, 210, 140)});
  EXPECT_TRUE(q.down);
  EXPECT_TRUE(q.up);
  EXPECT_FALSE(q.held);
  EXPECT_FALSE(frame().down);
}

TEST_F(InputTest, FirstFingerDrivesThePointer) {
  // Without a window the touch area is the window around the viewport: 1100 x 1960 px.
  const Seen& d = frame({finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f)});
  EXPECT_TRUE(d.down);
  EXPECT_FLOAT_EQ(d.pos.x, (550 - 10) / 2.0f);
  EXPECT_FLOAT_EQ(d.pos.y, 960 - (490 - 20) / 2.0f);

  // A second finger neither presses nor moves the pointer, nor lifts it.
  const Seen& second = frame({finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f),
                              finger(SDL_FINGERUP, 2, 0.8f, 0.8f)});
  EXPECT_FALSE(second.down);
  EXPECT_TRUE(second.held);
  EXPECT_FLOAT_EQ(second.pos.x, 270);

  const Seen& m = frame({finger(SDL_FINGERMOTION, 1, 0.0091f, 0.5f)});
  EXPECT_NEAR(m.pos.x, 0, 0.01);
  EXPECT_FLOAT_EQ(m.pos.y, 480);

  const Seen& u = frame({finger(SDL_FINGERUP, 1, 0.0091f, 0.5f)});
  EXPECT_TRUE(u.up);
  EXPECT_FALSE(u.held);

  // Once the first finger is up, the next one takes over.
  EXPECT_TRUE(frame({finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)}).down);
}

// Through a real window with a renderer, SDL hands touches over relative to the renderer's
// viewport (the letterboxed game area), not the window; a touch must land where it was made.
TEST_F(InputTest, TouchesOnAWindowWithARendererLandWhereTheyWereMade) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* win = SDL_CreateWindow("t", 0, 0, 560, 1000, SDL_WINDOW_HIDDEN);
  ASSERT_NE(win, nullptr) << SDL_GetError();
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(r, nullptr) << SDL_GetError();
  Screen::windowScale = 1;  // the 540 x 960 screen at 10, 20 in the 560 x 1000 window
  SDL_Rect viewport{10, 20, 540, 960};
  SDL_RenderSetViewport(r, &viewport);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  // Window points (280, 260) and (10 + 54, 20 + 900).
  const std::pair<Vec2, Vec2> cases[] = {{{280, 260}, {270, 720}}, {{64, 920}, {54, 60}}};
  for (const auto& [at, want] : cases) {
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
      SDL_Event e = finger(type, 1, at.x / 560, at.y / 1000);
      e.tfinger.windowID = SDL_GetWindowID(win);
      SDL_PushEvent(&e);  // as the platform does: SDL's renderer adjusts it on the way in
    }
    std::vector<SDL_Event> polled;
    for (SDL_Event ev; SDL_PollEvent(&ev);)
      if (ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP) polled.push_back(ev);
    ASSERT_EQ(polled.size(), 2u);
    const Seen& d = frame({polled[0], polled[1]});
    EXPECT_TRUE(d.down);
    EXPECT_NEAR(d.pos.x, want.x, 0.01) << at.x << "," << at.y;
    EXPECT_NEAR(d.pos.y, want.y, 0.01) << at.x << "," << at.y;
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(InputTest, KeysMapToTheGameKeys) {
  struct Case {
    SDL_Keycode sym;
    Uint8 repeat;
    bool escape, space;
  };
  const Case cases[] = {
      {SDLK_ESCAPE, 0, true, false}, {SDLK_AC_BACK, 0, true, false}, {SDLK_SPACE, 0, false, true},
      {SDLK_a, 0, false, false},     {SDLK_ESCAPE, 1, false, false},  // auto-repeat of a held key
  };
  for (const Case& c : cases) {
    const Seen& s = frame({key(c.sym, c.repeat)});
    EXPECT_EQ(s.escape, c.escape) << SDL_GetKeyName(c.sym);
    EXPECT_EQ(s.space, c.space) << SDL_GetKeyName(c.sym);
    EXPECT_FALSE(frame().escape);
  }
}

TEST_F(InputTest, FocusAndMinimisingPauseTheApplication) {
  frame({mouseButton(SDL_MOUSEBUTTONDOWN, 210, 140)});
  frame({window(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_TRUE(engine.applicationPaused());
  EXPECT_FALSE(probe->frames.back().held) << "no press stays held while the window is away";
  frame({window(SDL_WINDOWEVENT_MINIMIZED)});  // already paused: no second notice
  frame({window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_FALSE(engine.applicationPaused());
  frame({window(SDL_WINDOWEVENT_MINIMIZED)});
  frame({window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false, true, false}));
  frame({window(SDL_WINDOWEVENT_MOVED)});
  EXPECT_FALSE(engine.applicationPaused());
}

TEST_F(InputTest, EachEdgeIsSeenByExactlyOneFrame) {
  // Fed inside the frame's first step (after its BeginFrame), as a headless script does.
  int at = 0;
  starter->feed = [&] {
    if (++at == 2) Input::PressKey(KeyCode::Space);
  };
  frame();
  EXPECT_TRUE(frame().space);
  EXPECT_FALSE(frame().space);
  starter->feed = nullptr;

  // A batch that no frame read in time is dropped rather than seen late.
  Input::PressKey(KeyCode::Escape);
  Time::frameCount += 2;
  EXPECT_FALSE(frame().escape);

  // Reads outside a frame claim the batch like a frame does.
  Input::PressPointer();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::BeginFrame();
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));

  // A press the UI consumed is hidden from the world while it is held.
  Input::ReleasePointer();
  Input::PressPointer();
  Input::ConsumePointerDown();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::rawPointerDown());
  EXPECT_TRUE(Input::pointerOverUI());
  Input::BeginFrame();
  Time::frameCount += 1;
  EXPECT_FALSE(Input::GetMouseButton(0));
  Input::ReleasePointer();
  Time::frameCount += 1;
  EXPECT_FALSE(Input::pointerOverUI());
}

}  // namespace
