// The shared fixture and the script actions, in-process, on a scene built in code.
#include <gtest/gtest.h>

#include "engine/core/registry.hpp"
#include "engine/render/camera.hpp"
#include "tests/support/game_fixture.hpp"

using namespace pf;

namespace {

// Counts what reaches a component. The input counters go up once for each frame in which Update
// sees the state, so they measure how long a press lasted as well as whether it came.
struct HeadlessProbe : Component {
  int count = 0;
  std::string label = "probe";
  Link<GameObject> other;
  int keys = 0, downs = 0, ups = 0, held = 0;
  Vec2 downAt{};
  void Update() override {
    if (Input::GetKeyDown(KeyCode::Escape)) ++keys;
    if (Input::GetMouseButtonDown(0)) {
      ++downs;
      downAt = Input::mousePosition();
    }
    if (Input::GetMouseButton(0)) ++held;
    if (Input::GetMouseButtonUp(0)) ++ups;
  }
  void Bump() { ++count; }
  void Add(int n) { count += n; }
  // Lets a test see how a call copes with an operation that throws.
  void Boom() { throw std::runtime_error("probe exploded"); }
};
PF_REGISTER_COMPONENT(HeadlessProbe, [](auto& t) {
  t.field("count", &HeadlessProbe::count);
  t.field("label", &HeadlessProbe::label);
  t.field("other", &HeadlessProbe::other);
  t.op("Bump", &HeadlessProbe::Bump);
  t.op("Add", &HeadlessProbe::Add);
  t.op("Boom", &HeadlessProbe::Boom);
});

class FixtureTest : public test::GameTest {
 protected:
  void SetUp() override {
    // No scene is loaded from content; the objects below are the whole scene, so a test knows
    // exactly what is in it.
    scenePath = "";
    Start();
    root = scene().CreateObject("Root");
    child = scene().CreateObject("Child", root);
    // Root and Child carry the same component, so a call by type name can be told from a call by
    // path: the first must land on Root, the second on Child.
    first = root->AddComponent<HeadlessProbe>();
    second = child->AddComponent<HeadlessProbe>();
    first->other.set(child);
  }
  GameObject *root = nullptr, *child = nullptr;
  HeadlessProbe *first = nullptr, *second = nullptr;
};

TEST_F(FixtureTest, CallsReachTheFirstComponentOfATypeOrTheObjectAtAPath) {
  // Only this call adds 5 and only the next adds 1, so the two counts show where each one went.
  EXPECT_TRUE(Call("HeadlessProbe", "Add", 5));
  EXPECT_TRUE(Call("Root/Child", "Bump"));
  EXPECT_EQ(first->count, 5);
  EXPECT_EQ(second->count, 1);

  // False means that the target or the operation was not found. An operation that was found and
  // then threw still returns true, as Boom shows below.
  EXPECT_FALSE(Call("Root/Nobody", "Bump"));
  EXPECT_FALSE(Call("HeadlessProbe", "Fly"));
  EXPECT_TRUE(LogContains("warning: script: call: HeadlessProbe has no operation Fly"));

  // A throwing operation is the game's fault: logged, and the run goes on.
  EXPECT_TRUE(Call("HeadlessProbe", "Boom"));
  EXPECT_TRUE(LogContains("probe exploded"));
  Frames(1);
  EXPECT_EQ(Records("log").back()["level"], "error");
}

TEST_F(FixtureTest, KeysAndPointerReachTheGameForTheirFrames) {
  Key(KeyCode::Escape);
  // Key has already played the frame with the press in it; one more frame must not count it again.
  EXPECT_EQ(first->keys, 1);
  Frames(1);
  EXPECT_EQ(first->keys, 1);  // down for one frame only

  actions().HoldWorld({0, 0}, 3);  // no camera in this scene: nothing to aim with
  // The hold is dropped, not left waiting for a camera, so the pointer is free at once.
  EXPECT_FALSE(actions().pointerBusy());
  EXPECT_EQ(first->downs, 0);
}

TEST_F(FixtureTest, DumpWritesAStateRecordWithFieldsAndObjects) {
  first->count = 7;
  child->SetActive(false);
  // One known and one unknown name of each kind: the unknown ones must come back as null and not
  // fail the dump.
  json st = Dump({"HeadlessProbe", "NoSuchType"}, {"Root/Child", "Root/Missing"});
  auto states = Records("state");
  ASSERT_EQ(states.size(), 1u);
  // The returned state and the traced record must agree.
  EXPECT_EQ(states[0]["components"], st["components"]);
  const json& probe = st["components"]["HeadlessProbe"];
  EXPECT_EQ(probe["path"], "Root");
  EXPECT_EQ(probe["count"], 7);
  EXPECT_EQ(probe["label"], "probe");
  EXPECT_EQ(probe["enabled"], true);
  // A link is written as the path and active state of its target, here the child switched off
  // above.
  EXPECT_EQ(probe["other"], json({{"path", "Root/Child"}, {"active", false}}));
  EXPECT_TRUE(st["components"]["NoSuchType"].is_null());
  EXPECT_EQ(st["objects"]["Root/Child"]["active"], false);
  EXPECT_TRUE(st["objects"]["Root/Missing"].is_null());
  EXPECT_EQ(st["timeScale"], 1.0);
  EXPECT_TRUE(st["balls"].is_array());
}

}  // namespace

#include "engine/ui/ui.hpp"

namespace {

// A menu panel under a canvas with one button that bumps the probe on Root.
class UiFixtureTest : public FixtureTest {
 protected:
  void SetUp() override {
    // The base comes first: the button's binding below targets the root object it creates.
    FixtureTest::SetUp();
    canvas = scene().CreateObject("Canvas");
    canvas->AddComponent<ui::Canvas>();
    menu = scene().CreateObject("Menu", canvas);
    menu->AddComponent<ui::RectTransform>()->sizeDelta = {1080, 1920};
    play = scene().CreateObject("Play", menu);
    auto* rt = play->AddComponent<ui::RectTransform>();
    rt->sizeDelta = {300, 120};
    rt->anchoredPosition = {200, -400};
    play->AddComponent<ui::Image>();
    button = play->AddComponent<ui::Button>();
    Binding b;
    b.target.set(root);
    b.op = "Bump";
    button->onClick.push_back(b);
  }
  GameObject *canvas = nullptr, *menu = nullptr, *play = nullptr;
  ui::Button* button = nullptr;
};

TEST_F(UiFixtureTest, PressClicksTheButtonLikeAPlayerUnlessItCannotBeClicked) {
  Press("Canvas/Menu/Play");
  EXPECT_EQ(first->count, 1);
  // Update counts presses in the world, so zero here means that the click did not pass through the
  // button.
  EXPECT_EQ(first->downs, 0);  // the UI took the press; the world did not see it

  button->interactable = false;
  Press("Canvas/Menu/Play");
  EXPECT_EQ(first->count, 1);

  // Made clickable again, so that only the inactive menu can stop the next press.
  button->interactable = true;
  menu->SetActive(false);
  actions().Press("Canvas/Menu/Play");
  // Gives a wrongly accepted press time to play out before the count is checked.
  Frames(3);
  EXPECT_EQ(first->count, 1);
}

TEST_F(UiFixtureTest, PanelChangesAreTracedAndDumped) {
  menu->SetActive(false);
  menu->SetActive(false);  // no change, no record
  play->SetActive(false);
  child->SetActive(false);  // not under a canvas: not a panel
  auto active = Records("active");
  // Four calls leave two records: the repeated one changes nothing and Child is no panel.
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(active[0]["path"], "Canvas/Menu");
  EXPECT_EQ(active[0]["active"], false);
  EXPECT_EQ(active[1]["path"], "Canvas/Menu/Play");

  button->interactable = false;
  json st = Dump({}, {"Canvas/Menu/Play"});
  // Holds the two panels that changed; the canvas and Child are not in it.
  EXPECT_EQ(st["panels"], json({{"Canvas/Menu", false}, {"Canvas/Menu/Play", false}}));
  EXPECT_EQ(st["objects"]["Canvas/Menu/Play"]["interactable"], false);
  EXPECT_EQ(st["objects"]["Canvas/Menu/Play"]["fill"], 1.0);
}

}  // namespace

namespace {

TEST_F(FixtureTest, TapsAndHoldsAimThroughTheMainCameraForTheirFrames) {
  GameObject* cam = scene().CreateObject("Main Camera");
  cam->transform.localPosition = {0, -38.4f, -10};
  cam->AddComponent<Camera>()->orthographicSize = 10;
  // 1920 pixels show 20 units: 96 pixels a unit, the camera's centre at the screen's.
  Tap({1, -38.4f + 2});
  EXPECT_EQ(first->downs, 1);
  EXPECT_EQ(first->ups, 1);
  EXPECT_EQ(first->held, 1);
  // The tap is 1 unit right of the camera's centre and 2 above it. At 96 pixels a unit from the
  // centre (540, 960) that gives (636, 1152), with y growing upwards.
  EXPECT_FLOAT_EQ(first->downAt.x, 540 + 96);
  EXPECT_FLOAT_EQ(first->downAt.y, 960 + 192);

  HoldWorld({0, -38.4f}, 5);
  EXPECT_EQ(first->downs, 2);
  // The tap held for one frame and this hold for five, which makes six; the release has also
  // happened by the time HoldWorld returns.
  EXPECT_EQ(first->held, 1 + 5);
  EXPECT_EQ(first->ups, 2);
}

}  // namespace
