// Content past its limits or past float range is a content error with its file and path, in
// lint and in the game alike (one loader), never a crash, an abort or a hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/content.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Wraps the components in the smallest object template the cases need; the component under test
// then sits at /components/0.
json body(json components, json extra = json::object()) {
  json o = {{"name", "Board"}, {"components", std::move(components)}};
  o.update(extra);
  return o;
}

// Joins the text by hand, so the test never has to build or dump a tree this deep itself. A depth
// of 1 gives one object "n" whose children hold the leaf; a depth of 8000 puts 8000 objects around
// it.
std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
  s += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s;
}

// Spreads n points evenly round a circle of radius 5; for n = 4 they are close to (5, 0), (0, 5),
// (-5, 0) and (0, -5). The points are distinct and in order, so the outline neither repeats a
// point nor crosses itself, and the count is what is left to refuse.
json manyPoints(size_t n) {
  json pts = json::array();
  for (size_t i = 0; i < n; ++i) {
    double a = 6.283185307 * static_cast<double>(i) / static_cast<double>(n);
    pts.push_back({5 * std::cos(a), 5 * std::sin(a)});
  }
  return pts;
}

struct Case {
  const char* name;
  std::string file;  // content path
  // Called only when the test runs, so the huge texts are not built while the cases are being
  // registered. An empty function means that a directory is made in place of the file.
  std::function<std::string()> text;
  // An empty path stands for the file as a whole. The message is only a part of the full text.
  std::string path, message;  // where and what the error says
};

class ContentLimits : public ::testing::TestWithParam<Case> {
 protected:
  // gtest builds a new fixture for each case, so every case has a root of its own holding just one
  // entry. That is what lets the test expect exactly one error.
  test::TempDir root{"pf_limits_"};
};

TEST_P(ContentLimits, AreContentErrorsAtTheValue) {
  const Case& c = GetParam();
  // The parent has to exist first, because an ofstream does not create directories.
  fs::create_directories((root / c.file).parent_path());
  // The stream is a temporary that closes at the end of the statement, so the text is fully on
  // disk before Lint reads it.
  if (c.text) std::ofstream(root / c.file) << c.text();
  else fs::create_directories(root / c.file);  // a directory where a file should be
  ContentLibrary lib(root);
  auto errors = lib.Lint();
  // Exactly one error is wanted: none means the limit is not enforced, and several mean that one
  // fault is reported repeatedly. The ASSERT also protects the reads of errors[0] below.
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "content OK" : errors[0].what());
  EXPECT_EQ(errors[0].file(), c.file);
  EXPECT_EQ(errors[0].jsonPath(), c.path) << errors[0].what();
  EXPECT_NE(errors[0].message().find(c.message), std::string::npos) << errors[0].what();
}

// Sets a single field besides the type, so the error can only be about that field.
std::string rigidbody(const char* field, json value) {
  return body({{{"type", "Rigidbody2D"}, {field, value}}}).dump();
}

// The largest float is about 3.4028e38. A value of 1e39 does not fit, and the error points at the
// field itself. The density 3.4e38 and the velocity 3e38 do fit, so they get past the conversion
// and are refused by the component's own limits, with the error at /components/0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentLimits,
    ::testing::Values(
        Case{"Nesting8000Deep", "templates/deep.json", [] { return nested(8000); }, "", "nested deeper than 64"},
        Case{"Density", "templates/d.json",
             [] { return body({{{"type", "CircleCollider2D"}, {"density", 3.4e38}}}).dump(); }, "/components/0",
             "density must be at most 1e6"},
        Case{"MassBeyondFloat", "templates/m.json", [] { return rigidbody("mass", 1e39); }, "/components/0/mass",
             "beyond float range"},
        Case{"LinearDrag", "templates/l.json", [] { return rigidbody("linearDrag", 1e39); },
             "/components/0/linearDrag", "beyond float range"},
        Case{"Velocity", "templates/v.json", [] { return rigidbody("velocity", json{1e39, 0}); },
             "/components/0/velocity", "beyond float range"},
        Case{"AngularVelocity", "templates/a.json", [] { return rigidbody("angularVelocity", 1e39); },
             "/components/0/angularVelocity", "beyond float range"},
        Case{"FastButInFloatRange", "templates/f.json", [] { return rigidbody("velocity", json{0, 3e38}); },
             "/components/0", "velocity must be within"},
        Case{"Wall20000Points", "templates/w.json",
             [] { return json{{"name", "Wall"}, {"shape", {{"kind", "wall"}, {"points", manyPoints(20000)}}}}.dump(); },
             "/shape/points", "at most 512 points"},
        Case{"Collider100kPoints", "templates/c.json",
             [] { return body({{{"type", "PolygonCollider2D"}, {"points", manyPoints(100000)}}}).dump(); },
             "/components/0", "at most 512 points"},
        Case{"Sound100kParts", "sounds/s.json",
             [] {
               // The error is expected at the list, not at one of its entries, because the fault
               // is the number of parts: 100000 against a limit of 8192.
               json parts = json::array();
               for (int i = 0; i < 100000; ++i) parts.push_back({{"wave", "sine"}, {"freq", 440}, {"duration", 0.1}});
               return json{{"beep", {{"parts", parts}}}}.dump();
             },
             "/beep/parts", "at most 8192 parts"},
        Case{"Sprite100kLayers", "sprites/s.json",
             [] {
               // As with the sound parts, the count is at fault and the path names the list of
               // layers.
               json layers = json::array();
               for (int i = 0; i < 100000; ++i) layers.push_back({{"shape", "circle"}, {"fill", {{"type", "flat"}, {"color", "#ff0000"}}}});
               return json{{"dot", {{"size", {8, 8}}, {"layers", layers}}}}.dump();
             },
             "/dot/layers", "at most 1024 layers"},
        Case{"GameBalls2000", "templates/g.json",
             [] {
               // Two entries in levels match one level, since index 0 is extra. The list therefore
               // has a valid length and the one error left is about gameBalls; EmptyLevelList
               // below covers the wrong length.
               return body({{{"type", "GameManager"}, {"numberOfLevels", 1}, {"levels", {nullptr, nullptr}},
                             {"gameBalls", 2000}}})
                   .dump();
             },
             "/components/0", "gameBalls must be 0 to 200"},
        Case{"EmptyLevelList", "templates/e.json",
             [] { return body({{{"type", "GameManager"}, {"numberOfLevels", 1}, {"levels", json::array()}}}).dump(); },
             "/components/0", "levels must hold a board for each of the 1 levels, has 0"},
        Case{"TenMillionParticles", "templates/p.json",
             [] { return body({{{"type", "LiquidSpawner"}, {"particleCount", 10000000}}}).dump(); }, "/components/0",
             "particleCount must be 0 to 1000"},
        Case{"TinyParticles", "templates/t.json",
             [] { return body({{{"type", "LiquidSpawner"}, {"particleRadius", 1e-30}}}).dump(); }, "/components/0",
             "particleRadius must be 0.01 to 10"},
        Case{"SceneIsADirectory", "scenes/main.json", nullptr, "", "is not a file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
