// Ropes, weights and the cutter in the real physics.
#include "engine/content/content.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "pieces/ropes.hpp"
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

// Checks how a rope is assembled from hinge joints and how it comes apart. Each link's joint ties
// it to the body above, the first to the hook, and the weight's own joint ties it to the last
// link. Cutting therefore means disabling one link's joint, whether by pointer or by BreakLink,
// and everything below it falls still joined together. The tests read the joints directly and
// drive the pointer in world or screen coordinates.
class RopesTest : public PiecesGame {
 protected:
  void SetUp() override {
    StartWithBoard("rope");
    // Look at the board, so that screen points land on it.
    Camera::main()->transform().localPosition.y = board()->transform.position().y;
  }
  Ropes& rope() { return *onBoard("Rope")->GetComponent<Ropes>(); }
  // Collects the direct children tagged "Link" in child order. The tests rely on that order: index
  // 0 hangs from the hook and the last index carries the weight.
  std::vector<GameObject*> links(GameObject* r) {
    std::vector<GameObject*> out;
    for (auto& c : r->children())
      if (c->CompareTag(Tag("Link"))) out.push_back(c.get());
    return out;
  }
  // A rope of `n` links made from the template, on the board, before it starts.
  GameObject* MakeRope(int n) {
    auto tmpl = ContentLibrary::Current()->Template("templates/pieces/rope.json");
    GameObject* r = scene().Instantiate(*tmpl, Vec3{4.0f, board()->transform.position().y + 8.0f, 0}, board());
    // The count has to be set before the frames below run, because the links are made when the
    // rope starts.
    r->GetComponent<Ropes>()->links = n;
    Frames(2);
    return r;
  }
  Vec2 screenOf(GameObject* o) {
    Vec3 s = Camera::main()->WorldToScreenPoint(o->transform.position());
    return {s.x, s.y};
  }
};

TEST_F(RopesTest, SevenLinksMakeSevenJointsAndTheWeightsOwn) {
  Ropes& r = rope();
  auto ls = links(r.gameObject());
  ASSERT_EQ(ls.size(), 7u);
  EXPECT_EQ(r.hingeToBreak.get(), ls[0]->GetComponent<HingeJoint2D>());
  EXPECT_EQ(ls[0]->GetComponent<HingeJoint2D>()->connectedBody(), r.hook.get());
  for (size_t i = 1; i < ls.size(); ++i)
    EXPECT_EQ(ls[i]->GetComponent<HingeJoint2D>()->connectedBody(), ls[i - 1]->GetComponent<Rigidbody2D>());
  auto* wj = onBoard("Rope/Weight")->GetComponent<HingeJoint2D>();
  ASSERT_NE(wj, nullptr);
  EXPECT_EQ(wj->connectedBody(), ls[6]->GetComponent<Rigidbody2D>());
  EXPECT_FALSE(wj->autoConfigureConnectedAnchor());
  EXPECT_EQ(wj->anchor(), (Vec2{0, 0}));
  EXPECT_EQ(wj->connectedAnchor(), (Vec2{0, -0.6f}));
  // Once physics has drawn them out, the rope hangs in a line with its weight at the end.
  Seconds(2);
  float hookY = r.hook->transform().position().y;
  // Seven links of 0.6 plus the weight's anchor offset of 0.6 put it 4.8 below the hook; the
  // tolerance leaves room for stretch and swing.
  EXPECT_NEAR(onBoard("Rope/Weight")->transform.position().y, hookY - (7 * 0.6f + 0.6f), 0.3f);
}

TEST_F(RopesTest, OneLinkHangsFromTheHookAndCarriesTheWeight_NoneHasNothingToBreak) {
  // With one link, the same body is both first and last, so it must hold the hook joint and carry
  // the weight.
  GameObject* one = MakeRope(1);
  auto ls = links(one);
  ASSERT_EQ(ls.size(), 1u);
  Ropes& r = *one->GetComponent<Ropes>();
  EXPECT_EQ(ls[0]->GetComponent<HingeJoint2D>()->connectedBody(), r.hook.get());
  EXPECT_EQ(one->Find("Weight")->GetComponent<HingeJoint2D>()->connectedBody(), ls[0]->GetComponent<Rigidbody2D>());

  GameObject* none = MakeRope(0);
  EXPECT_TRUE(links(none).empty());
  // With no link to hang from, the weight gets no joint at all.
  EXPECT_EQ(none->Find("Weight")->GetComponent<HingeJoint2D>(), nullptr);
  none->GetComponent<Ropes>()->BreakLink();  // nothing to release, nothing happens
  Frames(2);
}

TEST_F(RopesTest, HoldingOnALinkCutsItAndEverythingBelowFalls) {
  // Gives the rope time to hang out before positions are read for the pointer.
  Seconds(1.5);
  auto ls = links(rope().gameObject());
  float weightY = onBoard("Rope/Weight")->transform.position().y;
  auto snaps = [&] {
    int n = 0;
    for (auto& r : Records("sound")) n += r["cue"] == "RopeCutter";
    return n;
  };
  HoldWorld({ls[3]->transform.position().x, ls[3]->transform.position().y}, 3);
  // Link 3's joint held it to link 2, so links 4 to 6 keep their own joints and fall with the
  // weight.
  EXPECT_FALSE(ls[3]->GetComponent<HingeJoint2D>()->enabled());
  EXPECT_EQ(snaps(), 1) << "one snap for the cut, however long the hold";
  for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_TRUE(ls[static_cast<size_t>(i)]->GetComponent<HingeJoint2D>()->enabled()) << i;
  Seconds(0.5);
  EXPECT_LT(onBoard("Rope/Weight")->transform.position().y, weightY - 0.5f);
  // Holding where the cut link is now, or on the weight, cuts nothing more.
  HoldWorld({onBoard("Rope/Weight")->transform.position().x, onBoard("Rope/Weight")->transform.position().y}, 3);
  // The weight has a hinge too, but holding on it must not cut it.
  EXPECT_TRUE(onBoard("Rope/Weight")->GetComponent<HingeJoint2D>()->enabled());
  EXPECT_EQ(snaps(), 1);
}

TEST_F(RopesTest, DraggingAcrossTwoLinksCutsBoth) {
  Seconds(1.5);
  auto ls = links(rope().gameObject());
  Input::SetPointer(screenOf(ls[1]));
  Input::PressPointer();
  Frames(1);
  // Read after the first cut has run a frame, so the pointer goes to where link 4 is now. The
  // pointer stays pressed, so one drag makes both cuts.
  Input::SetPointer(screenOf(ls[4]));
  Frames(1);
  Input::ReleasePointer();
  Frames(1);
  EXPECT_FALSE(ls[1]->GetComponent<HingeJoint2D>()->enabled());
  EXPECT_FALSE(ls[4]->GetComponent<HingeJoint2D>()->enabled());
  // Link 2 lies between the two pointer positions and survives: the cut happens where the pointer
  // is in a frame, not along the path between frames.
  EXPECT_TRUE(ls[2]->GetComponent<HingeJoint2D>()->enabled());
}

TEST_F(RopesTest, BreakLinkAfterTheTopLinkWasCutChangesNothingMore) {
  Seconds(1.5);
  auto ls = links(rope().gameObject());
  HoldWorld({ls[0]->transform.position().x, ls[0]->transform.position().y}, 2);
  ASSERT_FALSE(ls[0]->GetComponent<HingeJoint2D>()->enabled());
  // hingeToBreak is link 0's joint, the one just cut by hand, so this call has nothing left to
  // release and must not move on to the next link.
  rope().BreakLink();
  Frames(2);
  EXPECT_FALSE(ls[0]->GetComponent<HingeJoint2D>()->enabled());
  for (size_t i = 1; i < ls.size(); ++i) EXPECT_TRUE(ls[i]->GetComponent<HingeJoint2D>()->enabled()) << i;
}

}  // namespace
