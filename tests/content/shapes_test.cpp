/*
 * Checks how ExpandShape turns a short shape description into collider and renderer JSON, and how
 * the loader attaches the result to an object. Most tests go through expand(), which supplies a
 * LoadContext with a fixed file and JSON path. Valid shapes are compared with the returned array,
 * colliders first and the renderer last, while degenerate ones must throw a ContentError located
 * below that path. The last test writes a template to disk and loads it through ContentLibrary,
 * and what it expects depends on which component types are registered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/content/content.hpp"
#include "engine/content/shapes.hpp"

using namespace pf;

namespace {

// The least context an expansion needs: a file name for its errors. Deferred references are
// dropped, as none of the shapes here refers to another object.
struct Ctx : LoadContext {
  std::string name = "levels/l.json";
  const std::string& file() const override { return name; }
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {}
};

// Not empty, so that the tests can see the expansion append to the context's path: a bad radius
// must be reported at /children/0/shape/radius.
const std::string kBase = "/children/0/shape";

json expand(const json& shape) {
  Ctx ctx;
  ctx.jsonPath = kBase;
  return ExpandShape(shape, ctx);
}

// Compares with a tolerance because offset points are computed and may be off by rounding. A wrong
// size ends only this helper, not the test that called it, but the test still fails.
void expectPoints(const json& got, std::vector<std::pair<double, double>> want) {
  ASSERT_EQ(got.size(), want.size()) << got.dump();
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i][0].get<double>(), want[i].first, 1e-9) << "point " << i << " of " << got.dump();
    EXPECT_NEAR(got[i][1].get<double>(), want[i].second, 1e-9) << "point " << i << " of " << got.dump();
  }
}

// The properties are divided between the two components: friction goes to the collider, while
// colour and sorting order go to the renderer. Only the points appear in both.
TEST(ShapeTest, WallBecomesPolygonColliderAndRenderer) {
  json out = expand({{"kind", "wall"}, {"points", {{0, 0}, {2, 0}, {2, 1}}}, {"color", "#112233"},
                     {"friction", 0.2}, {"sortingOrder", 3}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (json{{"type", "PolygonCollider2D"}, {"points", {{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}}, {"friction", 0.2}}));
  EXPECT_EQ(out[1], (json{{"type", "ShapeRenderer"}, {"kind", "polygon"}, {"points", {{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}}},
                          {"color", "#112233"}, {"sortingOrder", 3}}));
}

TEST(ShapeTest, PipeWallsKeepTheWidthRoundABend) {
  // An L: right along x, then down; the outer and inner corners are mitred.
  json out = expand({{"kind", "pipe"}, {"points", {{0, 0}, {2, 0}, {2, -2}}}, {"width", 1}, {"color", "#ffffff"},
                     {"friction", 0}});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]["type"], "EdgeCollider2D");
  EXPECT_EQ(out[1]["type"], "EdgeCollider2D");
  // Half the width is 0.5. Travelling right and then down, the first wall is on the left: y = 0.5
  // meets x = 2.5 at (2.5, 0.5). The other wall turns where y = -0.5 meets x = 1.5. The ends are
  // cut square at x = 0 and y = -2.
  expectPoints(out[0]["points"], {{0, 0.5}, {2.5, 0.5}, {2.5, -2}});
  expectPoints(out[1]["points"], {{0, -0.5}, {1.5, -0.5}, {1.5, -2}});
  EXPECT_EQ(out[0]["friction"], 0);
  // The tube keeps the centre line and the width rather than the two walls. The shape gives no
  // wall thickness, so 0.15 is the default.
  EXPECT_EQ(out[2], (json{{"type", "ShapeRenderer"}, {"kind", "tube"}, {"points", {{0.0, 0.0}, {2.0, 0.0}, {2.0, -2.0}}},
                          {"width", 1.0}, {"outlineWidth", 0.15}, {"color", "#ffffff"}}));
}

TEST(ShapeTest, BoxAndCircle) {
  json box = expand({{"kind", "box"}, {"size", {2, 1}}, {"isTrigger", true}});
  EXPECT_EQ(box[0], (json{{"type", "BoxCollider2D"}, {"size", {2.0, 1.0}}, {"isTrigger", true}}));
  // The box is centred on its origin, so a size of 2 by 1 gives corners at x = ±1 and y = ±0.5,
  // listed counter-clockwise from the lower left.
  expectPoints(box[1]["points"], {{-1, -0.5}, {1, -0.5}, {1, 0.5}, {-1, 0.5}});
  json circle = expand({{"kind", "circle"}, {"radius", 0.25}, {"bounciness", 0.5}});
  EXPECT_EQ(circle[0], (json{{"type", "CircleCollider2D"}, {"radius", 0.25}, {"bounciness", 0.5}}));
  EXPECT_EQ(circle[1], (json{{"type", "ShapeRenderer"}, {"kind", "circle"}, {"radius", 0.25}}));
}

TEST(ShapeTest, DegenerateShapesFailAtTheirPath) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    json shape;
    std::string path;  // below the shape
  };
  // An empty path means that the shape as a whole is at fault, so a missing width reports the
  // shape but a zero width reports /width. The wall that touches itself has its last point, (1,
  // 0), on its first edge. The pipe that turns back leaves an angle of about 0.05 radians at the
  // bend, where a mitred corner would lie some 20 units away (0.5 / sin 0.025).
  const Case cases[] = {
      {"wall of two points", {{"kind", "wall"}, {"points", {{0, 0}, {1, 0}}}}, ""},
      {"wall with a repeated point", {{"kind", "wall"}, {"points", {{0, 0}, {1, 0}, {1, 0}, {0, 1}}}}, ""},
      {"wall on one line", {{"kind", "wall"}, {"points", {{0, 0}, {1, 0}, {3, 0}}}}, ""},
      {"self-crossing wall", {{"kind", "wall"}, {"points", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}}}, ""},
      {"wall touching itself", {{"kind", "wall"}, {"points", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 0}}}}, ""},
      {"non-finite point", {{"kind", "wall"}, {"points", {{0, 0}, {nan, 0}, {0, 1}}}}, "/points/1/0"},
      {"point not a pair", {{"kind", "wall"}, {"points", {{0, 0}, {1}, {0, 1}}}}, "/points/1"},
      {"pipe of one point", {{"kind", "pipe"}, {"points", {{0, 0}}}, {"width", 1}}, ""},
      {"pipe with a repeated point", {{"kind", "pipe"}, {"points", {{0, 0}, {1, 0}, {1, 0}}}, {"width", 1}}, ""},
      {"pipe of zero width", {{"kind", "pipe"}, {"points", {{0, 0}, {1, 0}}}, {"width", 0}}, "/width"},
      {"pipe without width", {{"kind", "pipe"}, {"points", {{0, 0}, {1, 0}}}}, ""},
      {"pipe turning back", {{"kind", "pipe"}, {"points", {{0, 0}, {1, 0}, {0, 0.05}}}, {"width", 1}}, ""},
      {"pipe of negative wall", {{"kind", "pipe"}, {"points", {{0, 0}, {1, 0}}}, {"width", 1}, {"wall", -1}}, "/wall"},
      {"flat box", {{"kind", "box"}, {"size", {0, 1}}}, "/size"},
      {"circle of negative radius", {{"kind", "circle"}, {"radius", -1}}, "/radius"},
      {"unknown kind", {{"kind", "star"}}, "/kind"},
      {"no kind", {{"points", {{0, 0}}}}, ""},
      {"unknown key", {{"kind", "circle"}, {"radius", 1}, {"colour", "#fff"}}, "/colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      expand(c.shape);
      // Reached only if nothing was thrown. It records the failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << "expected ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "levels/l.json");
      EXPECT_EQ(e.jsonPath(), kBase + c.path) << e.what();
    }
  }
}

// A shape loads as components when the game's collider and renderer types are linked in, and
// is a clear content fault when they are not.
TEST(ShapeTest, LoaderAddsTheExpandedComponents) {
  auto dir = std::filesystem::path(testing::TempDir()) / "pf_content_shapes";
  std::filesystem::create_directories(dir / "templates");
  std::ofstream(dir / "templates/pipe.json")
      << R"({"name": "Pipe", "shape": {"kind": "pipe", "points": [[0, 0], [0, -3]], "width": 0.8, "color": "#336699"}})";
  ContentLibrary lib(dir);
  // Component types are looked up by name at run time, so one source serves both kinds of build:
  // without them the loader must blame /shape.
  if (!Registry::Find("EdgeCollider2D") || !Registry::Find("ShapeRenderer")) {
    try {
      lib.Template("templates/pipe.json");
      FAIL() << "expected ContentError";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.jsonPath(), "/shape");
      EXPECT_NE(e.message().find("not built in"), std::string::npos) << e.what();
    }
    return;
  }
  auto pipe = lib.Template("templates/pipe.json");
  // Two walls and one renderer, in the order in which the expansion lists them.
  ASSERT_EQ(pipe->components().size(), 3u);
  EXPECT_EQ(pipe->components()[0]->typeName(), "EdgeCollider2D");
  EXPECT_EQ(pipe->components()[2]->typeName(), "ShapeRenderer");
}

}  // namespace
