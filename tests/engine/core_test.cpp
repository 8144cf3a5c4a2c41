/*
 * Checks the engine's core scene behaviour by stepping a real Engine frame by frame: lifecycle
 * hooks, component look-ups, destruction, template copies, links, coroutines, named calls, tree
 * walks, transforms and the clock. Probe components write each hook into a log shared through a
 * global pointer, and tests compare that log or a call counter with what they expect. The fixture
 * lends its log to the probes and gathers error messages through a log sink, then withdraws both
 * before its members are destroyed. Time moves only through the frame calls, so the delays come
 * down to counting frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/tree_walk.hpp"
#include "engine/engine.hpp"

using namespace pf;

namespace {

// Points at the running fixture's log, since hooks have no other way to reach it. Null outside a
// test body, when note() drops the entry.
std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// Records each hook as id plus hook name. On an active object Awake and OnEnable run inside
// AddComponent, before a test can set id, so those two are logged under the default "p".
struct Probe : Component {
  std::string id = "p";
  Link<GameObject> other;
  Link<Probe> peer;
  int calls = 0;
  void Awake() override { note(id + ".Awake"); }
  void OnEnable() override { note(id + ".OnEnable"); }
  void Start() override { note(id + ".Start"); }
  void Update() override { note(id + ".Update"); }
  void LateUpdate() override { note(id + ".LateUpdate"); }
  void OnDisable() override { note(id + ".OnDisable"); }
  void OnDestroy() override { note(id + ".OnDestroy"); }
  void Ping() { ++calls; note(id + ".Ping"); }
  // Changes the counter without logging, so a call with 0 leaves no trace at all.
  void Add(int n) { calls += n; }
  void Boom() { throw std::runtime_error("boom"); }
};
// Invoke, InvokeRepeating and BroadcastMessage find operations by these strings, and the
// missing-link test expects the name "Probe.other", so a rename here must be carried into the
// tests.
PF_REGISTER_COMPONENT(Probe, [](auto& t) {
  t.field("id", &Probe::id);
  t.field("other", &Probe::other);
  t.field("peer", &Probe::peer);
  t.op("Ping", &Probe::Ping);
  t.op("Add", &Probe::Add);
  t.op("Boom", &Probe::Boom);
});

struct Quiet : Component {};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = &log;
    Log::SetQuiet(true);
    // Only Error messages are kept, so a warning never counts towards errors.size(). The sink
    // captures this and must be removed before the fixture goes away.
    sink = Log::AddSink([this](LogLevel l, const std::string& t) {
      if (l == LogLevel::Error) errors.push_back(t);
    });
  }
  void TearDown() override {
    Log::RemoveSink(sink);
    // Members are destroyed after TearDown, so a hook run while the engine is torn down finds no
    // log to write to.
    gLog = nullptr;
  }
  // At the default step 60 frames make one second of unscaled time.
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine.Frame(dt);
  }
  Probe* probe(GameObject* o, std::string id) {
    auto* p = o->AddComponent<Probe>();
    p->id = std::move(id);
    return p;
  }
  std::vector<std::string> log, errors;
  int sink = 0;
  // Declared after log and errors, so it is destroyed before them, and before scene, whose
  // initialiser needs it.
  Engine engine;
  Scene& scene = engine.scene();
};

TEST_F(CoreTest, HooksRunInOrderOnlyWhileActive) {
  auto* o = scene.CreateObject("o");
  auto* p = o->AddComponent<Probe>();  // Awake and OnEnable at once, with the default id
  p->id = "a";
  frames(1);
  o->SetActive(false);
  frames(1);
  o->SetActive(true);
  frames(1);
  scene.Destroy(o);
  frames(1);
  // Start appears once although the object is enabled twice. The last frame still runs Update and
  // LateUpdate, because destruction waits for the frame's end, where OnDisable comes before
  // OnDestroy.
  std::vector<std::string> want = {"p.Awake", "p.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                   "a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate",
                                   "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"};
  EXPECT_EQ(log, want);
}

struct CastPlain : Component {};
PF_REGISTER_COMPONENT(CastPlain, [](auto&) {});
// A second base before Component: a cast to it moves the pointer.
struct Mark {
  virtual ~Mark() = default;
  int mark = 7;
};
struct CastMarked : Mark, CastPlain {};
PF_REGISTER_COMPONENT(CastMarked, [](auto&) {});

// Look-ups by type answer as dynamic_cast does, also once the answer for a class is
// remembered: the class itself, a derived one, a base at another offset, a miss.
TEST_F(CoreTest, LookupsByTypeAnswerAsDynamicCast) {
  auto* o = scene.CreateObject("o");
  auto* p = probe(o, "p");
  auto* plain = o->AddComponent<CastPlain>();
  auto* marked = o->AddComponent<CastMarked>();
  auto* child = scene.CreateObject("child", o);
  auto* inner = child->AddComponent<CastMarked>();
  // The first round works the answers out and the second meets the remembered ones; both must
  // agree.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(o->GetComponent<Probe>(), p);
    // CastMarked is a CastPlain too, so this also checks that the component added first wins.
    EXPECT_EQ(o->GetComponent<CastPlain>(), plain);
    EXPECT_EQ(o->GetComponent<CastMarked>(), marked);
    ASSERT_EQ(o->GetComponent<Mark>(), static_cast<Mark*>(marked));
    // Reading the member shows that the pointer was really moved to the Mark part; an unadjusted
    // one would read other memory.
    EXPECT_EQ(o->GetComponent<Mark>()->mark, 7);
    EXPECT_EQ(child->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(child->GetComponentInParent<Probe>(), p);
    EXPECT_EQ(o->GetComponentsInChildren<CastPlain>(), (std::vector<CastPlain*>{plain, marked, inner}));
    EXPECT_EQ(o->GetComponentsInChildren<Mark>(), (std::vector<Mark*>{marked, inner}));
    EXPECT_EQ(scene.FindObjectsOfType<CastMarked>(), (std::vector<CastMarked*>{marked, inner}));
    for (Component* c : std::initializer_list<Component*>{p, plain, marked, inner, nullptr}) {
      EXPECT_EQ(ComponentCast<CastPlain>(c), dynamic_cast<CastPlain*>(c));
      EXPECT_EQ(ComponentCast<Mark>(c), dynamic_cast<Mark*>(c));
      EXPECT_EQ(ComponentCast<Probe>(c), dynamic_cast<Probe*>(c));
    }
  }
}

TEST_F(CoreTest, InactiveParentKeepsChildAsleepUntilActivated) {
  auto* parent = scene.CreateObject("parent");
  parent->SetActive(false);
  auto* child = scene.CreateObject("child", parent);
  probe(child, "c");
  log.clear();
  frames(1);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  // Waking happens inside SetActive, with no frame in between. The id was set while the probe
  // still slept, so Awake is logged as "c" and not "p".
  parent->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(CoreTest, DestructionHappensAtEndOfFrameAndAfterDelay) {
  auto* a = scene.CreateObject("a");
  auto* b = scene.CreateObject("b");
  // Links serve as observers here: they turn false once their target is gone, where a raw pointer
  // would dangle.
  Link<GameObject> la(a), lb(b);
  scene.Destroy(a);
  EXPECT_TRUE(la);  // still there until the end of the frame
  frames(1);
  EXPECT_FALSE(la);
  EXPECT_EQ(scene.Find("a"), nullptr);

  scene.Destroy(b, 0.5f);
  // 29 frames are about 0.483 s, just short of the delay; the 30th reaches 0.5 s.
  frames(29);
  EXPECT_TRUE(lb);
  frames(1);
  EXPECT_FALSE(lb);
}

TEST_F(CoreTest, DelayedDestructionWaitsInGameTime) {
  auto* b = scene.CreateObject("b");
  Link<GameObject> lb(b);
  scene.Destroy(b, 0.1f);
  Time::timeScale = 0;
  // Half a second of real time passes but no game time, so the 0.1 s delay has not begun to run
  // down. The 7 frames below give about 0.117 s.
  frames(30);
  EXPECT_TRUE(lb);
  Time::timeScale = 1;
  frames(7);
  EXPECT_FALSE(lb);
}

TEST_F(CoreTest, InstantiateRepointsInnerLinksAndKeepsOuterOnes) {
  auto outside = scene.CreateObject("outside");
  auto tmpl = std::make_shared<GameObject>("board");  // a template: outside the scene
  auto inner = std::make_shared<GameObject>("plug");
  inner->SetParent(tmpl.get());
  auto* root = tmpl->AddComponent<Probe>();
  auto* in = inner->AddComponent<Probe>();
  root->other.set(inner.get());
  root->peer.set(in);
  in->other.set(outside);
  EXPECT_TRUE(log.empty());  // templates never wake

  auto* copy = scene.Instantiate(*tmpl, Vec3{0, -38.4f, 0});
  auto* cr = copy->GetComponent<Probe>();
  auto* cplug = copy->child("plug");
  ASSERT_NE(cplug, nullptr);
  EXPECT_EQ(cr->other.get(), cplug);
  EXPECT_EQ(cr->peer.get(), cplug->GetComponent<Probe>());
  EXPECT_EQ(cplug->GetComponent<Probe>()->other.get(), outside);
  // The plug has no offset of its own, so it stands where the copied root was placed.
  EXPECT_FLOAT_EQ(cplug->transform.position().y, -38.4f);
  EXPECT_EQ(root->other.get(), inner.get());  // the template is untouched
}

TEST_F(CoreTest, MissingLinkNamesTheField) {
  auto* o = scene.CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  try {
    (void)p->other->name();
    FAIL();
  } catch (const MissingLinkError& e) {
    EXPECT_EQ(e.field(), "Probe.other");
  }
  auto* t = scene.CreateObject("t");
  p->other.set(t);
  // A link whose target was destroyed must fail like one that was never set.
  scene.Destroy(t);
  frames(1);
  EXPECT_FALSE(p->other);
  EXPECT_THROW((void)p->other->name(), MissingLinkError);
}

struct Seq : Component {
  std::vector<float> stamps;
  // The waits are parameters taken by value, so they live in the coroutine's frame across each
  // suspension. One full run leaves three stamps: at the start, after a, and after a + b.
  Sequence Run(float a, float b) {
    stamps.push_back(Time::time);
    co_await Wait(a);
    stamps.push_back(Time::time);
    co_await Wait(b);
    stamps.push_back(Time::time);
  }
  Sequence Fail() {
    co_await NextFrame();
    throw std::runtime_error("bad step");
  }
};

TEST_F(CoreTest, SequencesWaitInScaledTimeAndStandStillAtZero) {
  auto* o = scene.CreateObject("o");
  auto* s = o->AddComponent<Seq>();
  frames(1);
  s->StartCoroutine(s->Run(0.5f, 1.5f));
  ASSERT_EQ(s->stamps.size(), 1u);  // first step at once
  Time::timeScale = 0.5f;
  // At half speed a frame adds 1/120 s, so 59 frames give about 0.492 s and the 60th completes the
  // 0.5 s wait.
  frames(59);  // 0.49 s of game time
  EXPECT_EQ(s->stamps.size(), 1u);
  frames(1);
  ASSERT_EQ(s->stamps.size(), 2u);
  Time::timeScale = 0;
  frames(600);
  EXPECT_EQ(s->stamps.size(), 2u);
  Time::timeScale = 1;
  frames(90);
  ASSERT_EQ(s->stamps.size(), 3u);
  EXPECT_NEAR(s->stamps[2] - s->stamps[1], 1.5f, 1e-4);
}

TEST_F(CoreTest, SequencesEndWithOwnerObjectOrStopAll) {
  auto* o = scene.CreateObject("o");
  auto* s = o->AddComponent<Seq>();
  s->StartCoroutine(s->Run(0.1f, 0.1f));
  // Deactivation ends the sequence for good; activating again does not resume it, so only the
  // stamp made at the start remains.
  o->SetActive(false);
  o->SetActive(true);
  frames(30);
  EXPECT_EQ(s->stamps.size(), 1u);

  s->stamps.clear();
  s->StartCoroutine(s->Run(0.1f, 0.1f));
  s->StartCoroutine(s->Run(0.1f, 0.1f));
  s->StopAllCoroutines();
  frames(30);
  // One stamp from each of the two runs, made at once by StartCoroutine before they were stopped.
  EXPECT_EQ(s->stamps.size(), 2u);

  s->StartCoroutine(s->Run(0.1f, 0.1f));
  scene.Destroy(o);
  frames(30);  // destroyed with its owner: no crash, no step
  EXPECT_EQ(scene.runningSequences(s), 0u);
}

TEST_F(CoreTest, SequenceErrorIsLoggedAndEndsIt) {
  auto* o = scene.CreateObject("o");
  auto* s = o->AddComponent<Seq>();
  s->StartCoroutine(s->Fail());
  // The first step stops at NextFrame, so the throw comes from a frame and not from
  // StartCoroutine. Exactly one error shows that the failed sequence is not stepped again.
  frames(2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bad step"), std::string::npos);
  EXPECT_EQ(scene.runningSequences(s), 0u);
}

TEST_F(CoreTest, DelayedAndRepeatingCallsAndCancel) {
  auto* o = scene.CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  frames(1);
  p->Invoke("Ping", 0.5f);
  p->InvokeRepeating("Add", 0, 1.0f);  // now and then every second: Add(0)
  p->InvokeRepeating("Ping", 0.25f, 0.25f);
  EXPECT_TRUE(p->IsInvoking("Ping"));
  frames(60);  // 1 s: the once-call, and the repeating Ping at .25 .5 .75 1.0
  // One call at 0.5 s plus four repeats make 5; Add(0) runs as well but adds nothing. Cancelling
  // by name then removes both the single and the repeating Ping, and leaves Add.
  EXPECT_EQ(p->calls, 5);
  p->CancelInvoke("Ping");
  frames(120);
  EXPECT_EQ(p->calls, 5);
  EXPECT_TRUE(p->IsInvoking("Add"));
  p->CancelInvoke();
  EXPECT_FALSE(p->IsInvoking("Add"));
}

TEST_F(CoreTest, UnknownOperationWarnsAndFailingOperationIsLogged) {
  auto* o = scene.CreateObject("o");
  auto* p = o->AddComponent<Probe>();
  p->Invoke("Nope", 0);
  EXPECT_FALSE(p->IsInvoking("Nope"));
  p->Invoke("Boom", 0);
  frames(1);
  // Only Boom is counted: the unknown name gives a warning, which the sink ignores.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Probe"), std::string::npos);
  frames(1);  // the engine carries on
}

TEST_F(CoreTest, SuspendedCallsAndSequencesGoOnFromWhereTheyStood) {
  auto* o = scene.CreateObject("o");
  auto* s = o->AddComponent<Seq>();
  auto* p = o->AddComponent<Probe>();
  frames(1);
  s->StartCoroutine(s->Run(1.0f, 0.0f));
  p->Invoke("Ping", 1.0f);
  frames(30);
  s->SuspendScheduled();
  p->SuspendScheduled();
  // Two seconds pass, twice the full delay, so a deadline that kept running would have fired. Half
  // a second was used before, so after resuming 29 frames reach about 0.983 s and 31 pass 1 s.
  frames(120);
  EXPECT_EQ(s->stamps.size(), 1u);
  EXPECT_EQ(p->calls, 0);
  s->ResumeScheduled();
  p->ResumeScheduled();
  frames(29);
  EXPECT_EQ(p->calls, 0);
  frames(2);
  EXPECT_EQ(p->calls, 1);
  EXPECT_GE(s->stamps.size(), 2u);
}

TEST_F(CoreTest, BroadcastReachesActiveSubtreeOnly) {
  auto* root = scene.CreateObject("root");
  auto* a = scene.CreateObject("a", root);
  auto* b = scene.CreateObject("b", root);
  auto* pa = a->AddComponent<Probe>();
  auto* pb = b->AddComponent<Probe>();
  b->SetActive(false);
  // The result counts the receivers: root has no Probe and b is inactive, which leaves one.
  EXPECT_EQ(root->BroadcastMessage("Add", 3), 1);
  EXPECT_EQ(pa->calls, 3);
  EXPECT_EQ(pb->calls, 0);
}

TEST_F(CoreTest, FindByPathAndTag) {
  auto* root = scene.CreateObject("Canvas");
  auto* panel = scene.CreateObject("Menu", root);
  panel->setTag(Tag("Pin"));
  EXPECT_EQ(scene.Find("Canvas/Menu"), panel);
  EXPECT_EQ(scene.FindWithTag(Tag("Pin")), panel);
  EXPECT_EQ(Tag("Pin").id(), panel->tag().id());
  EXPECT_EQ(Tag("Pin").name(), "Pin");
  // The first in tree order wins, also over a later root or a later sibling of an ancestor.
  scene.CreateObject("Later", root)->setTag(Tag("Pin"));
  scene.CreateObject("LaterRoot")->setTag(Tag("Pin"));
  EXPECT_EQ(scene.FindWithTag(Tag("Pin")), panel);
}

// One walk for every tree: parents before children, in order; a visit may pass over what
// hangs below it or end the walk; the live walk passes over what is being destroyed.
TEST_F(CoreTest, WalkTreeVisitsParentsFirstAndSkipsOrStopsWhereAsked) {
  auto* root = scene.CreateObject("root");
  auto* a = scene.CreateObject("a", root);
  scene.CreateObject("a1", a);
  scene.CreateObject("a2", a);
  auto* b = scene.CreateObject("b", root);
  scene.CreateObject("b1", b);
  struct Case {
    const char* at;  // the object the visit answers `next` for
    Walk next;
    const char* visited;
  };
  // The empty name matches no object, so the first case walks the whole tree. Stopping at b1, the
  // last object, visits everything yet still returns false: the result tells whether a visit
  // stopped the walk, not whether objects were left.
  for (const Case& c : {Case{"", Walk::Next, "root a a1 a2 b b1"}, Case{"a", Walk::SkipBelow, "root a b b1"},
                        Case{"a1", Walk::Stop, "root a a1"}, Case{"b1", Walk::Stop, "root a a1 a2 b b1"}}) {
    std::string seen;
    bool done = WalkTree(static_cast<const GameObject*>(root), [&](const GameObject* o) {
      seen += (seen.empty() ? "" : " ") + o->name();
      return o->name() == c.at ? c.next : Walk::Next;
    });
    EXPECT_EQ(seen, c.visited) << c.at;
    EXPECT_EQ(done, c.next != Walk::Stop) << c.at;
  }
  scene.Destroy(a);  // gone at the frame's end; until then the live walk passes it over
  std::string all, live;
  // These visits return nothing, which the walk takes as going on.
  WalkTree(root, [&](GameObject* o) { all += o->name() + " "; });
  WalkLiveTree(root, [&](GameObject* o) { live += o->name() + " "; });
  EXPECT_EQ(all, "root a a1 a2 b b1 ");
  EXPECT_EQ(live, "root b b1 ");
}

TEST_F(CoreTest, WorldTransformFollowsParent) {
  auto* parent = scene.CreateObject("parent");
  auto* child = scene.CreateObject("child", parent);
  parent->transform.localPosition = {1, 2, 0};
  parent->transform.localRotation = 90;
  parent->transform.localScale = {2, 2, 1};
  child->transform.localPosition = {1, 0, 0};
  // Scale, then rotation, then offset: (1, 0) doubles to (2, 0), turns by 90 degrees to (0, 2) and
  // moves by (1, 2) to (1, 4).
  Vec3 w = child->transform.position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 4, 1e-5);
  child->transform.setPosition({0, 0, 0});
  EXPECT_NEAR(child->transform.position().x, 0, 1e-5);
  EXPECT_NEAR(child->transform.position().y, 0, 1e-5);
  EXPECT_FLOAT_EQ(child->transform.rotation(), 90);
}

TEST_F(CoreTest, MainThreadQueueRunsPostedWorkNextFrame) {
  int ran = 0;
  std::thread t([&] { scene.mainThread().Post([&] { ++ran; }); });
  // Joining first makes sure the work is queued, so the zero below shows that Post itself does not
  // run it.
  t.join();
  EXPECT_EQ(ran, 0);
  frames(1);
  EXPECT_EQ(ran, 1);
}

TEST_F(CoreTest, FrameTimeIsCapped) {
  engine.Frame(5.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.0f / 3.0f);
  Time::timeScale = 2;
  // 0.1 s is under the cap, so only the scale applies: 0.1 * 2 = 0.2.
  engine.Frame(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.2f);
}

}  // namespace
