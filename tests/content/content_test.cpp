/*
 * Loads JSON content folders through ContentLibrary and checks the objects, links and errors that
 * come out. Component types and an asset kind are registered during static initialization, so they
 * are known before a test builds its library. Some tests read the fixture folders "good" and
 * "broken"; others write a small folder of their own, because they edit files between loads or
 * need a special layout. One table of faults serves twice: each entry is loaded alone, and the
 * whole broken folder is linted against the same table. Loaded assets, sprites and the parse
 * sharing switch outlive a single test, so tests that touch them clear or set them explicitly.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "engine/content/content.hpp"
#include "engine/core/binding.hpp"
#include "engine/core/log.hpp"
#include "engine/core/template_link.hpp"
#include "engine/render/sprite.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
namespace fs = std::filesystem;

namespace {

// Component types of these tests only; names that no game type uses.
struct TestPin : Component {
  // The scene test expects -2 and 3 on its two pins, both different from this default, so a
  // dropped override would show up.
  float movementDistance = 1.5f;
  int count = 0;
  // Not registered as a field, so a content file cannot set it; it changes only through Ping.
  int pings = 0;
  Link<GameObject> head;
  Link<GameObject> self;
  void Ping() { ++pings; }
};
// The strings are the names content files use: fields as JSON keys, the op as the name a binding
// can call. Renaming one means changing the fixtures too. The validate hook sees the whole
// component, so its fault carries the path of the component ("/components/0") and not that of the
// count field.
PF_REGISTER_COMPONENT(TestPin, [](auto& t) {
  t.field("movementDistance", &TestPin::movementDistance);
  t.field("count", &TestPin::count);
  t.field("head", &TestPin::head);
  t.field("self", &TestPin::self);
  t.op("Ping", &TestPin::Ping);
  t.validate([](const TestPin& p, LoadContext& ctx) {
    if (p.count < 0) ctx.fail("count must not be negative");
  });
});

struct TestLevel : Component {
  Link<GameObject> blocker;
  // A link to a component type still names an object in JSON; an object without that component is
  // a fault ("has no TestPin").
  Link<TestPin> firstPin;
  std::vector<Link<GameObject>> pins;
  Link<GameObject> ball;
  // The target is looked up while the scene loads, so a wrong path fails in LoadScene and not at
  // the first Invoke.
  Binding button;
};
PF_REGISTER_COMPONENT(TestLevel, [](auto& t) {
  t.field("blocker", &TestLevel::blocker);
  t.field("firstPin", &TestLevel::firstPin);
  t.field("pins", &TestLevel::pins);
  t.field("ball", &TestLevel::ball);
  t.field("button", &TestLevel::button);
});

// Boards linked by a list of which a session plays few.
struct TestBoards : Component {
  // Each entry keeps only the name of a file until it is first used, unlike a Link, which is
  // resolved during loading.
  std::vector<TemplateLink> boards;
};
PF_REGISTER_COMPONENT(TestBoards, [](auto& t) { t.field("boards", &TestBoards::boards); });

struct TestMarker : Component {};
PF_REGISTER_COMPONENT(TestMarker, [](auto&) {});

// A function-local static is built on first call, so it does not depend on the order in which
// globals are initialized. It lasts for the whole process, so a test that compares the full map
// has to clear it first.
std::map<std::string, double>& loadedAssets() {
  static std::map<std::string, double> m;
  return m;
}
// The bool exists only so that its initializer runs before main and registers the kind. The
// handler relies on fail() not returning: the lines after each check use the value that was just
// checked.
const bool kAssetKind = [] {
  ContentLibrary::RegisterAssetKind("testassets", [](const std::string& name, const json& recipe, LoadContext& ctx) {
    if (!recipe.is_object()) ctx.fail("a recipe is an object");
    if (!recipe.contains("size") || !recipe["size"].is_number()) {
      // Extends the path from the recipe to the bad value, giving "/bad/size" in the lint test. A
      // recipe that is not an object fails before this and keeps its own path, as "/worse" does.
      ctx.jsonPath += "/size";
      ctx.fail("size must be a number");
    }
    loadedAssets()[name] = recipe["size"].get<double>();
  });
  return true;
}();

// An absolute path fixed at build time, so the tests do not depend on the working directory.
const fs::path kFixtures = fs::path(PINFLOW_SOURCE_DIR) / "tests/content/fixtures";

class ContentTest : public ::testing::Test {
 protected:
  // GoogleTest calls only the most derived SetUp, so a subclass that overrides this must call it
  // itself.
  void SetUp() override { Log::SetQuiet(true); }
};

TEST_F(ContentTest, SceneWithTemplatesLinksOverridesAndBindings) {
  ContentLibrary lib(kFixtures / "good");
  EXPECT_EQ(ContentLibrary::Current(), &lib);
  Scene scene;
  lib.LoadScene("scenes/main.json", scene);
  ASSERT_EQ(scene.roots().size(), 3u);

  GameObject* game = scene.Find("Game");
  GameObject* board = scene.Find("Board");
  // ASSERT leaves the test at once, which keeps the dereferences below from running on null.
  ASSERT_TRUE(game && board);
  EXPECT_TRUE(game->surviveSceneLoad);
  EXPECT_FLOAT_EQ(board->transform.localPosition.y, -38.4f);
  EXPECT_FALSE(scene.Find("Canvas/Panel")->activeSelf());

  // Overrides on a used template: name, transform, set, extra components and children.
  GameObject* pin1 = board->Find("Pin1");
  GameObject* pin2 = board->Find("Pin2");
  ASSERT_TRUE(pin1 && pin2);
  EXPECT_EQ(pin1->tag(), Tag("Pin"));
  EXPECT_FLOAT_EQ(pin1->GetComponent<TestPin>()->movementDistance, -2);
  EXPECT_FLOAT_EQ(pin2->GetComponent<TestPin>()->movementDistance, 3);
  EXPECT_EQ(pin1->GetComponent<TestPin>()->count, 0);  // code default kept
  EXPECT_EQ(pin1->transform.localPosition, (Vec3{1, 2, 0}));
  EXPECT_FLOAT_EQ(pin1->transform.localRotation, 90);
  EXPECT_FLOAT_EQ(pin1->Find("Head")->transform.localPosition.z, -1);
  EXPECT_FALSE(pin2->activeSelf());
  // Must be an ASSERT, since the next line indexes the second component.
  ASSERT_EQ(pin2->components().size(), 2u);
  EXPECT_FALSE(pin2->components()[1]->enabled());
  EXPECT_NE(pin2->Find("Head"), nullptr);
  EXPECT_NE(pin2->Find("Extra"), nullptr);

  // Links inside templates follow each copy into the scene.
  auto* pin = pin1->GetComponent<TestPin>();
  EXPECT_EQ(pin->self.get(), pin1);
  EXPECT_EQ(pin->head.get(), pin1->Find("Head"));
  // The second copy must find its own Head; a link resolved once in the template and then copied
  // would point both pins at the same object.
  EXPECT_EQ(pin2->GetComponent<TestPin>()->head.get(), pin2->Find("Head"));
  auto* level = board->GetComponent<TestLevel>();
  EXPECT_EQ(level->blocker.get(), board->Find("Cup/Blocker"));
  ASSERT_EQ(level->pins.size(), 2u);
  EXPECT_EQ(level->pins[0].get(), pin1);
  EXPECT_EQ(level->pins[1].get(), pin2);
  EXPECT_EQ(level->firstPin.get(), pin);

  // Scene links from a root name, to a component, into a used template, and to a template.
  auto* gl = game->GetComponent<TestLevel>();
  EXPECT_EQ(gl->blocker.get(), scene.Find("Canvas/Panel"));
  EXPECT_EQ(gl->firstPin.get(), pin2->GetComponent<TestPin>());
  auto ball = lib.Template("templates/ball.json");
  // A different spelling of the same path gives the same template, so the cache cannot be keyed by
  // the text as written.
  EXPECT_EQ(lib.Template("./templates/ball.json"), ball);  // loaded once
  EXPECT_EQ(gl->ball.get(), ball.get());
  EXPECT_EQ(level->ball.get(), ball.get());
  EXPECT_TRUE(ball->isTemplate());
  EXPECT_FLOAT_EQ(ball->transform.localScale.x, 0.5f);
  // The binding in the scene file reaches the first pin's component and runs its registered op,
  // taking pings from 0 to 1.
  gl->button.Invoke();
  EXPECT_EQ(pin->pings, 1);

  // Emptied links still report their field names.
  level->pins[0].reset();
  // The reported name is the owning type and the field, without the index: element 0 of the list
  // still says "TestLevel.pins".
  try {
    level->pins[0]->name();
    FAIL() << "expected MissingLinkError";
  } catch (const MissingLinkError& e) {
    EXPECT_EQ(e.field(), "TestLevel.pins");
  }
}

// Links between templates may form a loop, while a "use" loop is a fault (see the cycle files in
// kFaults). A link only points at the other template, whereas "use" copies it in and would never
// end.
TEST_F(ContentTest, TemplatesMayLinkToEachOther) {
  ContentLibrary lib(kFixtures / "good");
  auto a = lib.Template("templates/splash_a.json");
  auto b = lib.Template("templates/splash_b.json");
  EXPECT_EQ(a->GetComponent<TestLevel>()->ball.get(), b.get());
  EXPECT_EQ(b->GetComponent<TestLevel>()->ball.get(), a.get());
}

TEST_F(ContentTest, AssetsLoadEveryRecipe) {
  ContentLibrary lib(kFixtures / "good");
  // Drops whatever earlier tests in this process loaded, since the comparison below is with the
  // entire map.
  loadedAssets().clear();
  lib.LoadAssets();
  EXPECT_EQ(loadedAssets(), (std::map<std::string, double>{{"blue", 2}, {"red", 1}}));
}

TEST_F(ContentTest, ResolveKeepsPathsInsideTheFolder) {
  test::TempDir dir("pf_content_resolve_");
  fs::create_directories(dir / "content/templates");
  std::ofstream(dir / "secret.json") << "{\"name\": \"Secret\"}";
  // The link's own path lies inside the content folder; only following it shows that the target is
  // outside.
  fs::create_symlink(dir / "secret.json", dir / "content/templates/sneaky.json");
  ContentLibrary lib(dir / "content");

  // No a.json was written, so Resolve does not require the file to exist. weakly_canonical accepts
  // missing last parts and also resolves symlinks in the temporary folder's own path.
  EXPECT_EQ(lib.Resolve("templates/a.json"), fs::weakly_canonical(dir / "content/templates/a.json"));
  // "templates/../../secret.json" goes down one level and up two, ending beside the content
  // folder, where secret.json does exist. The refusal therefore cannot come from a missing file.
  for (std::string bad : {"", "/etc/passwd", "../secret.json", "templates/../../secret.json",
                          "templates/sneaky.json"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(lib.Resolve(bad), ContentError);
  }
  try {
    lib.Template("templates/sneaky.json");
    FAIL() << "expected ContentError";
  } catch (const ContentError& e) {
    EXPECT_NE(e.message().find("leaves the content folder"), std::string::npos) << e.what();
  }
}

// One broken file each; the fault must name the file and the JSON path of the bad value.
struct Fault {
  // Differs from the file below only for the cycle: loading cycle_a reports cycle_b, where the
  // loop closes.
  const char* load;  // file loaded
  const char* file;  // file named by the error
  // Array positions count from 0, so "/components/0/pins/1" is the second pin of the first
  // component. It is empty for a syntax error, where there is no parsed tree to point into.
  const char* jsonPath;
  const char* says;  // part of the message
};
const Fault kFaults[] = {
    {"templates/unknown_component.json", "templates/unknown_component.json", "/components/0/type", "NoSuchComponent"},
    {"templates/unknown_field.json", "templates/unknown_field.json", "/children/0/components/0/speed", "no field 'speed'"},
    {"templates/wrong_type.json", "templates/wrong_type.json", "/components/0/movementDistance", "expected a number"},
    {"templates/missing_template.json", "templates/missing_template.json", "/children/0/use", "templates/nope.json"},
    {"templates/cycle_a.json", "templates/cycle_b.json", "/children/0/children/0/use",
     "templates/cycle_a.json -> templates/cycle_b.json -> templates/cycle_a.json"},
    {"templates/wrong_link_type.json", "templates/wrong_link_type.json", "/components/0/firstPin", "has no TestPin"},
    {"templates/unknown_path.json", "templates/unknown_path.json", "/components/0/pins/1", "Cup/Nothing"},
    {"templates/escape.json", "templates/escape.json", "/children/0/use", "leaves the content folder"},
    {"templates/invalid_value.json", "templates/invalid_value.json", "/components/0", "count must not be negative"},
    {"templates/set_missing.json", "templates/set_missing.json", "/children/0/set/TestPin", "has no TestPin"},
    {"levels/syntax.json", "levels/syntax.json", "", "line 3, column 14"},
    {"scenes/unknown_key.json", "scenes/unknown_key.json", "/objects/1/colour", "unknown key"},
    {"scenes/binding_path.json", "scenes/binding_path.json", "/objects/0/components/0/button/target", "Menu/Play"},
};

TEST_F(ContentTest, FaultsNameFileAndJsonPath) {
  // One library serves all rows, so a failure must leave it able to load the next file.
  ContentLibrary lib(kFixtures / "broken");
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.load);
    Scene scene;
    try {
      // The folder prefix picks the loader; for rows that are not scenes the Scene stays unused
      // and empty.
      if (std::string(f.load).starts_with("scenes/")) lib.LoadScene(f.load, scene);
      else lib.Template(f.load);
      // ADD_FAILURE records the miss and lets the remaining rows run; FAIL would end the test
      // here.
      ADD_FAILURE() << "expected ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), f.file) << e.what();
      EXPECT_EQ(e.jsonPath(), f.jsonPath) << e.what();
      EXPECT_NE(e.message().find(f.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(scene.roots().empty());  // a broken scene adds nothing
  }
  // A failed template is not cached: it fails again, it does not come back half built.
  EXPECT_THROW(lib.Template("templates/unknown_field.json"), ContentError);
  EXPECT_THROW(lib.Template("templates/plain.json/"), ContentError);
  EXPECT_THROW(lib.Template("templates/none.json"), ContentError);
}

TEST_F(ContentTest, LintCollectsEveryFault) {
  size_t files = 0;
  ContentLibrary good(kFixtures / "good");
  auto none = good.Lint(&files);
  for (auto& e : none) ADD_FAILURE() << e.what();
  // The lint command test expects the same number in its "content OK" line, so adding a file to
  // the good folder changes both.
  EXPECT_EQ(files, 7u);

  ContentLibrary broken(kFixtures / "broken");
  auto errors = broken.Lint(&files);
  EXPECT_EQ(files, 17u);
  // A set ignores the order in which lint meets the files, but it also hides repeats, which is why
  // the size of the raw list is compared at the end.
  std::set<std::pair<std::string, std::string>> got;
  for (auto& e : errors) got.insert({e.file(), e.jsonPath()});
  std::set<std::pair<std::string, std::string>> want = {
      {"testassets/broken.json", "/bad/size"},
      {"testassets/broken.json", "/worse"},
      {"levels/bad_shape.json", "/children/0/shape"},
      {"templates/cycle_a.json", "/children/0/use"},  // met from cycle_b
  };
  // The 4 faults above and the 13 rows of kFaults make 17 distinct pairs. A new row in the table
  // is expected here without further edits.
  for (const Fault& f : kFaults) want.insert({f.file, f.jsonPath});
  EXPECT_EQ(got, want);
  EXPECT_EQ(errors.size(), want.size());  // each fault once, though cycle_b is met twice
}

// A folder of a scene listing three boards, one of them broken.
class LazyBoardsTest : public ContentTest {
 protected:
  void SetUp() override {
    ContentTest::SetUp();
    fs::create_directories(dir_ / "levels");
    fs::create_directories(dir_ / "scenes");
    write("levels/a.json", R"({"name": "A", "children": [{"name": "Pin"}]})");
    write("levels/b.json", R"({"name": "B"})");
    write("levels/bad.json", R"({"name": "Bad", "children": [{"name": "X", "colour": 1}]})");
    // The indexes matter to the tests below: 0 is an empty link, 1 is A, 2 is B and 3 is the
    // broken board.
    write("scenes/main.json", R"({"objects": [{"name": "Game", "components": [{"type": "TestBoards",
      "boards": [null, {"template": "levels/a.json"}, {"template": "levels/b.json"}, {"template": "levels/bad.json"}]}]}]})");
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // library reads it. An existing file is replaced, but a missing folder is not created.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  test::TempDir dir_{"pf_lazy_boards_"};
};

TEST_F(LazyBoardsTest, BoardsLoadWhenFirstUsedAndFaultsNameTheBoard) {
  ContentLibrary lib(dir_);
  Scene scene;
  lib.LoadScene("scenes/main.json", scene);  // the broken board is not read yet
  auto& boards = scene.Find("Game")->GetComponent<TestBoards>()->boards;
  ASSERT_EQ(boards.size(), 4u);
  EXPECT_FALSE(boards[0]);
  // True means that the link names a template, not that the template can be loaded; this is the
  // broken one.
  EXPECT_TRUE(boards[3]);
  // A board is the library's one template, however it is reached.
  GameObject* a = boards[1].require();
  EXPECT_EQ(a, lib.Template("levels/a.json").get());
  EXPECT_TRUE(a->isTemplate());
  EXPECT_NE(a->Find("Pin"), nullptr);
  // The arrow loads the board just as require() does.
  EXPECT_EQ(boards[2]->name(), "B");
  // An empty link is a MissingLinkError, while a link to a broken file is a ContentError, so
  // callers can tell the two apart.
  EXPECT_THROW(boards[0].require(), MissingLinkError);
  try {
    boards[3].require();
    ADD_FAILURE() << "expected ContentError";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.file(), "levels/bad.json") << e.what();
    // The path starts at the root of the board's own file, not at the link in the scene.
    EXPECT_EQ(e.jsonPath(), "/children/0/colour") << e.what();
  }
  EXPECT_THROW(boards[3].require(), ContentError);  // still broken, not half built
}

// Libraries in one process share what they parsed; a file edited between them (here to the
// same size, within the file system's clock tick) is read afresh, broken or not.
TEST_F(LazyBoardsTest, AnEditedFileIsReadAgain) {
  struct Case {
    const char* board;   // levels/b.json's text
    const char* name;    // the board's name then, or null: the board is a ContentError
  };
  // Every text is 13 bytes long, so size never gives an edit away. The steps cover a change, an
  // unchanged file, a missing brace, valid JSON with a name of the wrong type, and a return to the
  // first text.
  const Case cases[] = {
      {R"({"name": "B"})", "B"},
      {R"({"name": "C"})", "C"},
      {R"({"name": "C"})", "C"},
      {R"({"name": "C" )", nullptr},
      {R"({"name": 3.1})", nullptr},
      {R"({"name": "B"})", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    write("levels/b.json", c.board);
    ContentLibrary lib(dir_);
    Scene scene;
    // Succeeds even when the board is broken, because the board is not parsed until the link is
    // used below.
    lib.LoadScene("scenes/main.json", scene);
    auto& boards = scene.Find("Game")->GetComponent<TestBoards>()->boards;
    if (c.name) {
      EXPECT_EQ(boards[2]->name(), c.name);
    } else {
      try {
        boards[2].require();
        ADD_FAILURE() << "expected ContentError";
      } catch (const ContentError& e) {
        EXPECT_EQ(e.file(), "levels/b.json") << e.what();
      }
    }
  }
  // The scene itself, edited: the new list of boards is the one built.
  write("scenes/main.json", R"({"objects": [{"name": "Game", "components": [{"type": "TestBoards",
      "boards": [{"template": "levels/b.json"}]}]}]})");
  ContentLibrary lib(dir_);
  Scene scene;
  lib.LoadScene("scenes/main.json", scene);
  auto& boards = scene.Find("Game")->GetComponent<TestBoards>()->boards;
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(boards[0]->name(), "B");
}

// Laziness covers only what is inside a board file. The shape of the link, its path and the
// existence of the file are checked with the scene. The fault's path ends in "/template" when the
// path text is wrong, and at the list index when the entry has the wrong shape.
TEST_F(LazyBoardsTest, MissingOrMalformedLinksFailWithTheScene) {
  struct Case {
    const char* boards;
    const char* jsonPath;
    const char* says;
  } cases[] = {
      {R"([{"template": "levels/none.json"}])", "/objects/0/components/0/boards/0/template", "not found"},
      {R"([{"template": "../levels/a.json"}])", "/objects/0/components/0/boards/0/template", "leaves the content folder"},
      {R"(["Game"])", "/objects/0/components/0/boards/0", "expected {\"template\""},
      {R"([{"template": "levels/a.json", "x": 1}])", "/objects/0/components/0/boards/0", "expected {\"template\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boards);
    // The case's list is spliced in as the value of "boards"; the tail closes the component, the
    // object and the root with their lists.
    write("scenes/main.json", std::string(R"({"objects": [{"name": "Game", "components": [{"type": "TestBoards", "boards": )") +
                                  c.boards + "}]}]}");
    ContentLibrary lib(dir_);
    Scene scene;
    try {
      lib.LoadScene("scenes/main.json", scene);
      ADD_FAILURE() << "expected ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "scenes/main.json") << e.what();
      EXPECT_EQ(e.jsonPath(), c.jsonPath) << e.what();
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.what();
    }
    EXPECT_TRUE(scene.roots().empty());
  }
}

TEST_F(LazyBoardsTest, LintBuildsEveryBoard) {
  ContentLibrary lib(dir_);
  auto errors = lib.Lint(nullptr);
  // Exactly one error: the null entry in the list is allowed and is not reported.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file(), "levels/bad.json");
  EXPECT_EQ(errors[0].jsonPath(), "/children/0/colour");
  // Linting leaves later loads lazy.
  fs::remove(dir_ / "levels/bad.json");
  write("levels/bad.json", R"({"name": "Bad"})");
  Scene scene;
  lib.LoadScene("scenes/main.json", scene);
  // The same library that has just reported this board now loads the repaired file, so lint's
  // failure was not remembered.
  EXPECT_EQ(scene.Find("Game")->GetComponent<TestBoards>()->boards[3]->name(), "Bad");
}

}  // namespace

namespace pf::app {
// Declared by hand, so it must match the definition. It has to stand outside the unnamed
// namespace, which would make it a different function private to this source file. The result is
// the exit code: 0 for good content, 1 for faults.
int RunLintCommand(const std::string& contentDir);
}

namespace {

TEST_F(ContentTest, LintCommandPrintsFaultsOrCount) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::RunLintCommand((kFixtures / "broken").string()), 1);
  // GoogleTest allows one capture per stream at a time, so both must be collected before stdout is
  // captured again below.
  std::string out = testing::internal::GetCapturedStdout(), err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("templates/wrong_type.json: /components/0/movementDistance: expected a number"),
            std::string::npos);
  // The empty JSON path of a syntax error is printed as "/".
  EXPECT_NE(err.find("levels/syntax.json: /: JSON syntax error at line 3"), std::string::npos);

  testing::internal::CaptureStdout();
  EXPECT_EQ(app::RunLintCommand((kFixtures / "good").string()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "content OK: 7 files\n");
}

}  // namespace

namespace {

// The linter holds object tags to the game's list: a misspelt one would be a hazard that
// never kills, so it is a fault; the content's own spelling of poison is not.
TEST_F(ContentTest, LintCommandRejectsTagsNoCodeReactsTo) {
  struct Case {
    const char* tag;
    int exit;
  };
  // A fresh folder for each tag means that the exit code depends on that tag alone.
  for (Case c : {Case{"Poision", 0}, Case{"End Portal", 0}, Case{"Poison", 1}, Case{"balls", 1}}) {
    SCOPED_TRACE(c.tag);
    test::TempDir dir("pf_content_tags_");
    fs::create_directories(dir / "levels");
    // The raw string ends just after the opening quote of the tag's value, and the second one
    // begins with the closing quote.
    std::ofstream(dir / "levels/board.json")
        << R"({"name": "Board", "children": [{"name": "Goo", "tag": ")" << c.tag << R"("}]})";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::RunLintCommand(dir.string()), c.exit);
    // The text is not needed, but the capture has to be ended before the next round starts
    // another.
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    if (c.exit) {
      EXPECT_NE(err.find("levels/board.json: /children/0/tag: unknown tag"), std::string::npos) << err;
    }
  }
}

// Libraries in one process share one parse of a file while sharing is on (a sprite keeps its
// part of the parsed file); off, each library parses for itself and nothing is kept for later.
TEST_F(LazyBoardsTest, ParsedFilesAreSharedWhileAsked) {
  fs::create_directories(dir_ / "sprites");
  write("sprites/s.json", R"({"dot": {"size": [1, 1], "layers": [{"shape": "circle",
      "fill": {"type": "flat", "color": "#ff0000"}}]}})");
  // Returns the recipe by value, taken before the local library is destroyed, so the result has to
  // keep the parsed file alive by itself.
  auto recipeOfALibrary = [&] {
    ContentLibrary lib(dir_);
    lib.LoadAssets();
    return SpriteLibrary::Find("dot")->recipe;  // holds its parsed file
  };
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared);
    ContentLibrary::ShareParsedFiles(shared);
    // Both values are held at once on purpose: if the first parse were freed before the second,
    // the new one could land at the same address and look shared.
    JsonValue a = recipeOfALibrary(), b = recipeOfALibrary();
    // Compares addresses and not contents, which are equal either way: one address means one
    // parse, expected only in the round with sharing on.
    EXPECT_EQ(&static_cast<const json&>(a) == &static_cast<const json&>(b), shared);
  }
  // The loop ends with sharing off and a sprite still registered; both are static state that later
  // tests in the process would see.
  ContentLibrary::ShareParsedFiles(true);
  SpriteLibrary::Clear();
}

}  // namespace
