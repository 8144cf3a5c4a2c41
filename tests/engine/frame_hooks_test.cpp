// The scene runs Update, LateUpdate and OnGUI only over the types that have them: whatever
// way a type comes by its hook, it must still run, in creation order with the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"

using namespace pf;

namespace {

std::vector<std::string> calls;

struct Plain : Component {};
struct Ticks : Component {
  std::string id;
  void Update() override { calls.push_back(id + ".Update"); }
  void LateUpdate() override { calls.push_back(id + ".LateUpdate"); }
  void OnGUI() override { calls.push_back(id + ".OnGUI"); }
  void FixedUpdate() override { calls.push_back(id + ".FixedUpdate"); }
};
struct InheritsTicks : Ticks {};  // the hooks come from its base, not from itself
class HiddenUpdate : public Component {
 public:
  std::string id;

 private:
  void Update() override { calls.push_back(id + ".Update"); }
};
struct OverloadedUpdate : Component {
  std::string id;
  void Update() override { calls.push_back(id + ".Update"); }
  void Update(int) {}
};

TEST(FrameHooks, TypesAreSortedByTheHooksTheyHave) {
  EXPECT_EQ(HookMask<Plain>(), 0u);
  EXPECT_EQ(HookMask<Ticks>(), unsigned(kHookAll));
  EXPECT_EQ(HookMask<InheritsTicks>(), unsigned(kHookAll));
  // What the mask cannot see it must count as there.
  EXPECT_NE(HookMask<HiddenUpdate>() & kHookUpdate, 0u);
  EXPECT_NE(HookMask<OverloadedUpdate>() & kHookUpdate, 0u);
}

TEST(FrameHooks, EveryHookRunsInCreationOrderAndTheDestroyedDropOut) {
  calls.clear();
  Engine engine;
  Scene& s = engine.scene();
  GameObject* a = s.CreateObject("a");
  a->AddComponent<Plain>();
  a->AddComponent<Ticks>()->id = "t";
  GameObject* b = s.CreateObject("b");
  b->AddComponent<InheritsTicks>()->id = "i";
  b->AddComponent<HiddenUpdate>()->id = "h";
  s.CreateObject("c")->AddComponent<OverloadedUpdate>()->id = "o";
  engine.Frame(1.0 / 60);
  s.RunGUI();
  EXPECT_EQ(calls, (std::vector<std::string>{"t.Update", "i.Update", "h.Update", "o.Update", "t.LateUpdate",
                                             "i.LateUpdate", "t.OnGUI", "i.OnGUI"}));
  calls.clear();
  s.Destroy(b);
  engine.Frame(1.0 / 60);  // b goes at the end of this frame; both frames take a physics step
  engine.Frame(1.0 / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"t.FixedUpdate", "i.FixedUpdate", "t.Update", "i.Update", "h.Update",
                                             "o.Update", "t.LateUpdate", "i.LateUpdate", "t.FixedUpdate", "t.Update",
                                             "o.Update", "t.LateUpdate"}));
}

}  // namespace
