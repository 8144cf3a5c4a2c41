/*
 * Checks that sprite recipes, JSON descriptions of layered shapes, turn into the right RGBA
 * pixels, and that faulty recipes are reported at the faulty value. The pixel tests build a
 * recipe, call Rasterize with a density in pixels per world unit and read the result through At.
 * Further tests follow a recipe into the library of named sprites and on into texture caches,
 * where the sprite keeps the size and density while the texture keeps the pixels. The library is
 * shared by the whole process, so the tests that fill it clear it before and after. The last group
 * runs over the game's own sprite files under PINFLOW_SOURCE_DIR.
 */
#include "engine/render/raster.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <unistd.h>

#include "engine/content/content.hpp"
#include "engine/render/render_context.hpp"
#include "engine/render/sprite.hpp"
#include "tests/support/scratch.hpp"

namespace pf {
namespace {

// A LoadContext with just enough behind it to check recipes: the file name that errors report, and
// a deferObject that drops its callback, so a reference to another object would stay unresolved.
// The tests overwrite name and the inherited jsonPath to choose where an error says it came from.
struct StubContext : LoadContext {
  std::string name = "sprites/test.json";
  const std::string& file() const override { return name; }
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {}
};

struct Px {
  int r, g, b, a;
};
// Reads four bytes in the order R, G, B, A from rows stored top to bottom without padding. In a
// 64-wide image, (2, 1) starts at byte (1 * 64 + 2) * 4 = 264. There is no range check, so x and y
// must lie inside the image.
Px At(const Image& img, int x, int y) {
  const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// A small valid recipe that other tests copy and then alter. The extra pair of braces around the
// layer makes an array of one object; with one pair fewer, "layers" would itself become an object.
json Circle(const char* color = "#ff0000") {
  return {{"size", {1, 1}}, {"layers", {{{"shape", "circle"}, {"fill", {{"type", "flat"}, {"color", color}}}}}}};
}

// One world unit at density 64 gives a disc of radius 32 pixels around the point (32, 32), which
// the distances below are measured from.
TEST(Raster, CircleIsSolidInsideClearOutsideAndSmoothAtTheEdge) {
  Image img = Rasterize(Circle(), 64);
  ASSERT_EQ(img.width, 64);
  ASSERT_EQ(img.height, 64);
  ASSERT_EQ(img.rgba.size(), 64u * 64 * 4);
  Px c = At(img, 32, 32);
  EXPECT_EQ(c.a, 255);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  // A corner pixel's centre is 31.5 pixels from the middle on both axes, about 44.5 in all, so it
  // lies some 12.5 pixels outside the rim.
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_EQ(At(img, x, y).a, 0);
  // Along the rim some pixels are partly covered: the edge is anti-aliased, not stepped.
  int partial = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      int a = At(img, x, y).a;
      if (a > 0 && a < 255) ++partial;
      // Signed distance from the pixel's centre to the rim, negative inside. Pixel (0, 32) gives
      // about -0.5 and falls in the band from -1 to 1, where partial coverage is allowed and
      // neither check applies.
      float d = std::hypot(x + 0.5f - 32, y + 0.5f - 32) - 32;
      if (d < -1) {
        EXPECT_EQ(a, 255) << x << "," << y;
      }
      if (d > 1) {
        EXPECT_EQ(a, 0) << x << "," << y;
      }
    }
  // The rim is about 2 * pi * 32 = 201 pixels long, so 50 partly covered ones is a loose lower
  // bound, while a hard edge would give 0.
  EXPECT_GT(partial, 50);
}

TEST(Raster, LayersCompositeInOrderAndOutlineFramesTheFill) {
  json r = {{"size", {1, 1}},
            {"layers",
             {{{"shape", "rect"}, {"fill", {{"type", "flat"}, {"color", "#0000ff"}}}},
              {{"shape", "circle"},
               {"inset", 0.25},
               {"fill", {{"type", "flat"}, {"color", "#00ff00"}}},
               {"outline", {{"color", "#ffffff"}, {"width", 0.05}}}},
              {{"shape", "rect"}, {"inset", 0.45}, {"opacity", 0.5}, {"fill", {{"type", "flat"}, {"color", "#ff0000"}}}}}}};
  Image img = Rasterize(r, 100);
  // At 100 pixels a unit the circle has radius 25 and its outline is 5 wide, so the ring lies 20
  // to 25 pixels from the centre. Pixel (50, 27) is 22.5 away, in the ring. Pixel (50, 40) is 9.5
  // away, in the green, and above the red square, which spans 45 to 55.
  Px corner = At(img, 2, 2), ring = At(img, 50, 27), mid = At(img, 50, 40), centre = At(img, 50, 50);
  EXPECT_EQ(corner.b, 255);
  EXPECT_EQ(corner.g, 0);
  EXPECT_GT(ring.r, 240);  // white outline inside the circle's rim
  EXPECT_GT(ring.b, 240);
  EXPECT_EQ(mid.g, 255);  // green circle drawn over blue
  EXPECT_EQ(mid.b, 0);
  // Half of 255 is 127.5 for red and green alike, and the tolerance of 2 accepts rounding either
  // way. Alpha stays 255 because the layers beneath are opaque.
  EXPECT_NEAR(centre.r, 128, 2);  // half-transparent red over green
  EXPECT_NEAR(centre.g, 127, 2);
  EXPECT_EQ(centre.a, 255);
}

TEST(Raster, GradientsReachTheirEndColours) {
  json linear = {{"size", {2, 1}},
                 {"layers",
                  {{{"shape", "rect"}, {"fill", {{"type", "linear"}, {"from", "#ff0000"}, {"to", "#0000ff"}, {"angle", 0}}}}}}};
  Image a = Rasterize(linear, 50);
  // The picture is 100 pixels wide, so the centre of column 0 is 0.5% along: red about 253.7 and
  // blue about 1.3. That is why the end colours are tested with bounds and not for equality.
  // Column 50 is 50.5% along, giving red about 126.
  EXPECT_GT(At(a, 0, 25).r, 250);
  EXPECT_LT(At(a, 0, 25).b, 5);
  EXPECT_GT(At(a, 99, 25).b, 250);
  EXPECT_LT(At(a, 99, 25).r, 5);
  EXPECT_NEAR(At(a, 50, 25).r, 127, 4);

  json vertical = linear;
  vertical["layers"][0]["fill"]["angle"] = 90;  // from at the top
  Image v = Rasterize(vertical, 50);
  // Over 50 rows the first row's centre is 1% along, so red is about 252, close to the bound. A
  // coarser density would need a looser one.
  EXPECT_GT(At(v, 50, 0).r, 250);
  EXPECT_GT(At(v, 50, 49).b, 250);

  // The outer colour is given as four numbers from 0 to 1 and the inner one as a hex string, so
  // both ways of writing a colour are read here.
  json radial = {{"size", {1, 1}},
                 {"layers",
                  {{{"shape", "rect"}, {"fill", {{"type", "radial"}, {"inner", "#ffffff"}, {"outer", [] {
                                                  return json::array({0.0, 0.0, 0.0, 1.0});
                                                }()}}}}}}};
  Image r = Rasterize(radial, 100);
  // The reach is 50 pixels. Pixel (50, 50) has its centre 0.7 away, 1.4% along, so red is about
  // 251. Pixel (50, 0) is 49.5 away, 99% along, which leaves about 2.5.
  EXPECT_GT(At(r, 50, 50).r, 250);
  EXPECT_LT(At(r, 50, 0).r, 5);  // edge midpoint is the reach of an unshifted centre
}

TEST(Raster, PatternsStayInsideTheirShape) {
  for (const char* type : {"stripes", "dots", "swirl", "rings", "craters", "bubbles", "cracks"}) {
    SCOPED_TRACE(type);
    json r = {{"size", {1, 1}},
              {"layers",
               {{{"shape", "circle"},
                 {"inset", 0.2},
                 {"fill", {{"type", "flat"}, {"color", "#000000"}}},
                 {"pattern", {{"type", type}, {"color", "#00ff00"}, {"scale", 0.1}}}}}}};
    Image img = Rasterize(r, 100);
    int marked = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        Px p = At(img, x, y);
        // An inset of 0.2 leaves a radius of 0.3 units, or 30 pixels. Beyond one pixel outside
        // that rim a pattern must not leave even a faint trace.
        float d = std::hypot(x + 0.5f - 50, y + 0.5f - 50) - 30;
        if (d > 1) {
          EXPECT_EQ(p.a, 0) << x << "," << y;
        }
        // The fill is black, so strong green on an opaque pixel can come only from the pattern.
        // Asking for more than 20 such pixels shows that it was drawn without fixing how it looks.
        if (p.a == 255 && p.g > 200) ++marked;
      }
    EXPECT_GT(marked, 20);
  }
}

TEST(Raster, EveryShapeDrawsInsideItsBox) {
  for (const char* shape : {"circle", "roundbox", "capsule", "heart", "star", "ring", "rect", "polygon"}) {
    SCOPED_TRACE(shape);
    json layer = {{"shape", shape}, {"inset", 0.1}, {"fill", {{"type", "flat"}, {"color", "#ffffff"}}}};
    // A polygon has no outline of its own: without "points" the recipe is refused, as the table of
    // bad recipes below expects.
    if (std::string(shape) == "polygon") layer["points"] = {{0.5, 0}, {1, 1}, {0, 1}};
    Image img = Rasterize({{"size", {2, 1}}, {"layers", {layer}}}, 50);
    int covered = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        // The picture is 100 x 50 and the inset 5 pixels, so the box spans 5 to 95 by 5 to 45. The
        // limits are one pixel wider on every side to leave room for anti-aliased edges.
        bool inBox = x >= 4 && x < 96 && y >= 4 && y < 46;
        if (!inBox) {
          EXPECT_EQ(At(img, x, y).a, 0) << x << "," << y;
        }
        covered += At(img, x, y).a == 255;
      }
    // The box holds 90 * 40 = 3600 pixels. The bound is far lower because one number serves every
    // shape, the hollow ring included.
    EXPECT_GT(covered, 300);
  }
}

TEST(Raster, PixelSizeFollowsWorldSizeAndIsCapped) {
  Image small = Rasterize({{"size", {0.8, 0.4}}, {"layers", Circle()["layers"]}}, 100);
  EXPECT_EQ(small.width, 80);
  EXPECT_EQ(small.height, 40);
  Image big = Rasterize({{"size", {30, 10}}, {"layers", Circle()["layers"]}}, 100);
  EXPECT_EQ(big.width, kMaxRasterSide);
  // The sides would be 3000 and 1000 pixels. Both shrink by one factor, so the proportions hold:
  // with the long side at a cap of 2048, the short one is 682.67, rounded to 683.
  EXPECT_EQ(big.height, 683);
  // A bad density is the caller's mistake and not the recipe's, hence invalid_argument. NaN has
  // its own check because every ordering comparison with it is false, so a plain "not above 0"
  // test written as density <= 0 would let it through.
  EXPECT_THROW(Rasterize(Circle(), 0), std::invalid_argument);
  EXPECT_THROW(Rasterize(Circle(), std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
}

// A picture is composed a band of rows at a time: a big one is whole across the bands' edges.
TEST(Raster, BigPicturesAreWholeAcrossTheirRows) {
  json square = {{"size", {8, 8}}, {"layers", {{{"shape", "rect"}, {"fill", {{"type", "flat"}, {"color", "#ff0000"}}}}}}};
  Image full = Rasterize(square, 64);  // 512 x 512: several bands
  ASSERT_EQ(full.height, 512);
  int clear = 0;
  // The outermost ring of pixels is left out, since the rectangle's own edge lies there. What
  // remains must be solid red, so a row that a band skipped shows up in the count.
  for (int y = 1; y < full.height - 1; ++y)
    for (int x = 1; x < full.width - 1; ++x) clear += At(full, x, y).a != 255 || At(full, x, y).r != 255;
  EXPECT_EQ(clear, 0);
  json disc = Circle();
  disc["size"] = {8, 8};
  Image round = Rasterize(disc, 64);
  // From the middle out, each row covers no more than the one before it, and the rows
  // mirror each other (to the rounding of a pixel or two).
  auto covered = [&](int y) {
    int n = 0;
    // Counting pixels that are more than half opaque gives the width of the disc on that row,
    // largely free of the soft edge.
    for (int x = 0; x < round.width; ++x) n += At(round, x, y).a > 127;
    return n;
  };
  // A band drawn from the wrong row would make the width shrink on the way to the middle or differ
  // from its mirror: row 100 is held against row 512 - 1 - 100 = 411.
  for (int y = 1; y < round.height / 2; ++y) {
    EXPECT_LE(covered(y - 1), covered(y)) << "row " << y;
    EXPECT_NEAR(covered(y), covered(round.height - 1 - y), 2) << "row " << y;
  }
}

// The texture holds a recipe's pixels; the sprite keeps only their size and density, so a
// second cache makes the very same pixels again, and a finer density reaches every cache.
TEST(Raster, ARecipesPixelsAreHeldByItsTexturesOnly) {
  // A backend that draws nothing but keeps a copy of the bytes it is handed, so that textures can
  // be compared with Rasterize's output. Creating and updating both count as uploads, so the test
  // holds whichever of the two the cache uses.
  struct Backend : RenderBackend {
    std::map<TextureId, std::vector<uint8_t>> pixels;  // what each texture was given
    std::map<TextureId, int> widths;
    int uploads = 0;
    TextureId next = 0;
    int width() const override { return 100; }
    int height() const override { return 100; }
    TextureId CreateTexture(int w, int h, const uint8_t* rgba) override {
      ++uploads;
      // The id is raised before use, so the first texture is 1 and 0 stays free to mean no
      // texture. The check on the hand-made sprite below relies on that.
      pixels[++next].assign(rgba, rgba + static_cast<size_t>(w) * h * 4);
      widths[next] = w;
      return next;
    }
    void UpdateTexture(TextureId t, const uint8_t* rgba) override {
      ++uploads;
      // No size is passed here, so the length comes from the copy kept at creation. An update can
      // therefore replace pixels but not resize a texture.
      pixels[t].assign(rgba, rgba + pixels[t].size());
    }
    void DestroyTexture(TextureId t) override { pixels.erase(t); }
    void DrawTriangles(const RenderVertex*, int, const int*, int, TextureId) override {}
    void SetClip(int, int, int, int) override {}
  };
  SpriteLibrary::Clear();
  StubContext ctx;
  const Sprite* s = SpriteLibrary::Add("held", Circle(), ctx);
  Backend a, b;
  // Two caches on two backends share one sprite. The density lives in the sprite, which is how a
  // request to one cache changes what the other must hold.
  TextureCache first(a), second(b);
  const std::vector<uint8_t> at64 = Rasterize(Circle(), 64).rgba, at128 = Rasterize(Circle(), 128).rgba;

  TextureId t = first.Get(*s, 40);  // rounded up to 64 pixels a unit
  EXPECT_EQ(a.pixels[t], at64);
  EXPECT_TRUE(s->rgba.empty());
  EXPECT_EQ(s->pixelWidth, 64);
  EXPECT_EQ(first.Get(*s, 50), t) << "drawn again: nothing made or uploaded";
  EXPECT_EQ(a.uploads, 1);

  TextureId u = second.Get(*s, 20);  // would be 32 on its own: it takes the sprite's 64
  EXPECT_EQ(b.pixels[u], at64);
  EXPECT_TRUE(s->rgba.empty());

  TextureId fine = first.Get(*s, 120);  // much finer: made anew
  EXPECT_EQ(a.pixels[fine], at128);
  TextureId followed = second.Get(*s, 20);
  EXPECT_EQ(b.pixels[followed], at128);
  EXPECT_EQ(b.widths[followed], 128);
  EXPECT_EQ(second.Get(*s, 20), followed);
  // Two uploads in all: one at 64 and one when the sprite had moved to 128. The repeated Get in
  // between must find its texture and add none.
  EXPECT_EQ(b.uploads, 2);
  EXPECT_TRUE(s->rgba.empty());

  // Pixels given as such have nothing to be made from again: they stay.
  Sprite given;
  given.pixelWidth = given.pixelHeight = 2;
  // 2 x 2 pixels of 4 bytes make 16. There is no recipe behind this sprite, so dropping its pixels
  // after the upload would lose them for good.
  given.rgba.assign(16, 255);
  EXPECT_NE(first.Get(given, 10), 0u);
  EXPECT_EQ(given.rgba.size(), 16u);
  SpriteLibrary::Clear();
}

TEST(Raster, BadRecipesAreContentErrorsAtTheFaultyValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Returns the valid circle with one value replaced. Indexing by JSON pointer creates a key that
  // is missing, which is how the unknown keys and the optional ones, such as /layers/0/pattern,
  // get in.
  auto with = [](const std::string& pointer, json value) {
    json r = Circle();
    r[json::json_pointer(pointer)] = std::move(value);
    return r;
  };
  // A value can be set through the pointer but not removed, so the recipe without layers is made
  // by erasing.
  json noLayers = Circle();
  noLayers.erase("layers");
  // The path is relative to the recipe, and the message is a fragment to search for. A missing key
  // is reported at the object that lacks it, an unknown key at the key itself. An inset of 0.5 on
  // both sides of a 1-unit box leaves no width, and 1e39 is finite as a double but above the
  // largest float, about 3.4e38.
  struct Case {
    json recipe;
    std::string path, message;
  } cases[] = {
      {with("/layers/0/shape", "blob"), "/layers/0/shape", "unknown shape 'blob'"},
      {with("/layers/0/fill/color", "#12345"), "/layers/0/fill/color", "bad colour"},
      {with("/layers/0/fill/color", "red"), "/layers/0/fill/color", "bad colour"},
      {with("/layers/0/fill/color", {1.0, 2.0, 0.0}), "/layers/0/fill/color", "between 0 and 1"},
      {with("/size", {-1, 1}), "/size/0", "greater than 0"},
      {with("/size", {1, 0}), "/size/1", "greater than 0"},
      {with("/size", {nan, 1}), "/size/0", "not finite"},
      {with("/size", {1, 1e39}), "/size/1", "beyond float range"},
      {with("/size", "big"), "/size", "expected [x, y]"},
      {with("/layers/0/colour", "#ffffff"), "/layers/0/colour", "unknown key 'colour'"},
      {with("/extra", 1), "/extra", "unknown key 'extra'"},
      {with("/layers/0/fill/type", "plaid"), "/layers/0/fill/type", "unknown fill type 'plaid'"},
      {with("/layers/0/inset", 0.5), "/layers/0/inset", "no room"},
      {with("/layers/0/scale", 0), "/layers/0/scale", "greater than 0"},
      {with("/layers/0/opacity", 1.5), "/layers/0/opacity", "between 0 and 1"},
      {with("/layers/0/arms", 2), "/layers/0/arms", "between 3"},
      {with("/layers/0/shape", "polygon"), "/layers/0", "missing key 'points'"},
      {with("/layers/0/pattern", {{"type", "stripes"}}), "/layers/0/pattern", "missing key 'color'"},
      {with("/layers/0/outline", {{"color", "#000000"}}), "/layers/0/outline", "missing key 'width'"},
      {json{{"size", {1, 1}}, {"layers", {{{"shape", "circle"}}}}}, "/layers/0", "draws nothing"},
      {noLayers, "", "missing key 'layers'"},
      {json::array(), "", "expected a sprite recipe object"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.recipe.dump());
    StubContext ctx;
    // Stands for the key under which the recipe sits in its file. The check must add its own path
    // to this one, so a bad width is reported at /ball/size/0.
    ctx.jsonPath = "/ball";
    try {
      CheckRecipe(c.recipe, ctx);
      ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "sprites/test.json");
      EXPECT_EQ(e.jsonPath(), "/ball" + c.path);
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
    // Rasterize takes no context, so only the kind of error can be tested here. It must refuse by
    // itself what CheckRecipe refuses, as it can be called without it.
    EXPECT_THROW(Rasterize(c.recipe, 10), ContentError);
  }
}

TEST(SpriteLibrary, AddFindReplaceAndReferences) {
  SpriteLibrary::Clear();
  StubContext ctx;
  json r = Circle();
  r["size"] = {2, 3};
  r["pivot"] = {0.5, 1};
  const Sprite* s = SpriteLibrary::Add("dot", r, ctx);
  ASSERT_EQ(SpriteLibrary::Find("dot"), s);
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(s->pivot, (Vec2{0.5f, 1}));

  // A bad replacement fails and leaves the sprite as it was.
  json bad = r;
  bad["layers"][0]["shape"] = "blob";
  // The recipe has to be checked before the stored sprite is touched. Otherwise the failed Add
  // would leave a half-changed sprite behind a pointer that others still hold.
  EXPECT_THROW(SpriteLibrary::Add("dot", bad, ctx), ContentError);
  EXPECT_EQ(SpriteLibrary::Find("dot")->height, 3);

  // Add returns a pointer to const, while EnsureRasterized fills the sprite in place. Both names
  // refer to the same object, so s sees the new pixels too.
  Sprite& mut = const_cast<Sprite&>(*s);
  EnsureRasterized(mut, 10);
  EXPECT_EQ(mut.pixelWidth, 20);
  EXPECT_EQ(mut.pixelHeight, 30);
  EXPECT_EQ(mut.rgba.size(), 20u * 30 * 4);
  // The pixels are already there, so the new density is ignored; rasterising again at 50 would
  // have made the width 100.
  EnsureRasterized(mut, 50);  // once only
  EXPECT_EQ(mut.pixelWidth, 20);

  // Replacing keeps the same object, so references stay valid, and drops stale pixels.
  EXPECT_EQ(SpriteLibrary::Add("dot", Circle("#00ff00"), ctx), s);
  EXPECT_TRUE(s->rgba.empty());
  EXPECT_EQ(s->width, 1);

  SpriteRef ref;
  // In JSON a reference is the sprite's name, or null for none. Loading looks the name up in the
  // library, so the sprite must have been added before, and dump gives back what load accepts.
  FieldTraits<SpriteRef>::load("dot", ref, ctx);
  EXPECT_EQ(ref.sprite, s);
  EXPECT_EQ(FieldTraits<SpriteRef>::dump(ref), "dot");
  FieldTraits<SpriteRef>::load(nullptr, ref, ctx);
  EXPECT_FALSE(ref);
  EXPECT_EQ(FieldTraits<SpriteRef>::dump(ref), nullptr);
  try {
    FieldTraits<SpriteRef>::load("nope", ref, ctx);
    ADD_FAILURE() << "accepted";
  } catch (const ContentError& e) {
    EXPECT_EQ(e.message(), "unknown sprite 'nope'");
  }
  EXPECT_THROW(FieldTraits<SpriteRef>::load(3, ref, ctx), ContentError);
  SpriteLibrary::Clear();
  EXPECT_EQ(SpriteLibrary::Find("dot"), nullptr);
}

TEST(SpriteLibrary, ContentLoaderFillsItAndLintReportsBadRecipes) {
  SpriteLibrary::Clear();
  test::TempDir root("pf_sprites_");
  std::filesystem::create_directories(root / "sprites");
  std::ofstream(root / "sprites/good.json") << json{{"dot", Circle()}}.dump();
  {
    // The library object goes out of scope before the bad file is written, and Lint below runs on
    // a fresh one.
    ContentLibrary lib(root);
    lib.LoadAssets();
    ASSERT_NE(SpriteLibrary::Find("dot"), nullptr);
    EXPECT_EQ(SpriteLibrary::Find("dot")->width, 1);
  }
  json bad = Circle();
  bad["layers"][0]["fill"]["color"] = "#zzzzzz";
  std::ofstream(root / "sprites/bad.json") << json{{"oops", bad}}.dump();
  {
    ContentLibrary lib(root);
    auto errors = lib.Lint();
    // Exactly one error: the good file next to it adds none. The path begins with the sprite's key
    // in the file and goes on with the place inside the recipe.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file(), "sprites/bad.json");
    EXPECT_EQ(errors[0].jsonPath(), "/oops/layers/0/fill/color");
  }
  SpriteLibrary::Clear();
}

// ---------------------------------------------------------------- the game's art

std::map<std::string, json> ContentFiles() {
  // Maps each file name to its parsed contents. The map sorts by name, so the order is the same on
  // every machine, which directory_iterator does not promise. A file with broken JSON makes parse
  // throw and ends the calling test.
  std::map<std::string, json> files;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(PINFLOW_SOURCE_DIR) / "content/sprites"))
    if (e.path().extension() == ".json") files[e.path().filename().string()] = json::parse(std::ifstream(e.path()));
  return files;
}

TEST(SpriteArt, EverySpriteParsesAndRasterises) {
  auto files = ContentFiles();
  ASSERT_FALSE(files.empty());
  for (auto& [file, sprites] : files) {
    ASSERT_TRUE(sprites.is_object()) << file;
    for (auto& [name, recipe] : sprites.items()) {
      SCOPED_TRACE(file + ": " + name);
      StubContext ctx;
      // With the real file and key in the context, a failure names the place to edit.
      ctx.name = "sprites/" + file;
      ctx.jsonPath = "/" + name;
      RecipeInfo info;
      ASSERT_NO_THROW(info = CheckRecipe(recipe, ctx));
      Image img = Rasterize(recipe, 40);
      int visible = 0;
      // Starts at byte 3 and steps by 4, so it reads the alpha values alone. Dividing the size by
      // 4 gives pixels and by 20 a twentieth of them: a 40 x 40 picture needs more than 80 visible
      // pixels.
      for (size_t i = 3; i < img.rgba.size(); i += 4) visible += img.rgba[i] > 0;
      EXPECT_GT(visible, static_cast<int>(img.rgba.size() / 4 / 20)) << "nearly empty picture";
    }
  }
}

TEST(SpriteArt, TheGameFindsEveryNamedSprite) {
  auto files = ContentFiles();
  // Searches through all the files, so a sprite may move from one file to another without breaking
  // this test; renaming it does break it.
  auto has = [&](const std::string& name) {
    for (auto& [f, s] : files)
      if (s.contains(name)) return true;
    return false;
  };
  std::vector<std::string> names = {"pin_bar", "pipe_head", "cup", "wall_tile", "blocker", "start_marker",
                                    "backdrop_day", "backdrop_night", "menu_title_bg", "spikes", "blade",
                                    "lava_drop", "poison_drop", "acid_drum", "bomb", "explosion", "ice_tile",
                                    "ice_shard", "portal_in", "portal_out", "heart", "heart_fill", "heart_mask",
                                    "rope_link", "rope_hook", "weight", "death_poison", "death_lava",
                                    "death_burst", "ui_panel", "ui_button_green", "ui_button_blue",
                                    "ui_button_red", "ui_button_yellow", "ui_round_button", "ui_bar_bg",
                                    "ui_bar_fill", "ui_marker", "ui_knight", "ui_star", "ui_shop_slot",
                                    "ui_selected"};
  for (const char* icon : {"play", "pause", "home", "restart", "next", "shop", "settings", "sound_on", "sound_off",
                           "music_on", "music_off", "video", "coin", "lock", "check", "close", "privacy"})
    names.push_back(std::string("icon_") + icon);
  for (int i = 0; i < 13; ++i) names.push_back("pinhead_" + std::to_string(i));
  for (int i = 0; i < 4; ++i) names.push_back("confetti_" + std::to_string(i));
  for (auto& n : names) EXPECT_TRUE(has(n)) << n;
}

// Gives 10 plain skins, 3 * 4 patterned ones and 3 * 2 rewards: the 28 that the test below counts.
std::vector<std::string> BallSkins() {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("ball_plain_" + std::to_string(i));
  for (const char* kind : {"candy", "planet", "marble"})
    for (int i = 0; i < 4; ++i) names.push_back(std::string("ball_") + kind + "_" + std::to_string(i));
  for (const char* kind : {"reward10", "reward20", "reward30"})
    for (int i = 0; i < 2; ++i) names.push_back(std::string("ball_") + kind + "_" + std::to_string(i));
  return names;
}

TEST(SpriteArt, BallSkinsAreRoundAndAllDifferent) {
  json balls = ContentFiles().at("balls.json");
  auto names = BallSkins();
  ASSERT_EQ(names.size(), 28u);
  std::vector<Image> images;
  for (auto& n : names) {
    ASSERT_TRUE(balls.contains(n)) << n;
    // Equal sizes matter beyond looks: at density 100 each picture is 80 x 80, and the comparison
    // below walks two pictures with one index.
    EXPECT_EQ(balls[n]["size"], json::array({0.8, 0.8})) << n;
    images.push_back(Rasterize(balls[n], 100));
  }
  for (size_t i = 0; i < images.size(); ++i)
    for (size_t j = i + 1; j < images.size(); ++j) {
      // Mean colour distance over the picture: a clear difference, not a few stray pixels.
      double diff = 0;
      // Bytes are promoted to int before the subtraction, so a negative difference does not wrap.
      for (size_t k = 0; k < images[i].rgba.size(); ++k)
        diff += std::abs(images[i].rgba[k] - images[j].rgba[k]);
      diff /= static_cast<double>(images[i].rgba.size());
      EXPECT_GT(diff, 4.0) << names[i] << " looks like " << names[j];
    }
}

// Writes one contact sheet per sprite file for looking at the art:
//   test_engine --gtest_also_run_disabled_tests --gtest_filter='*ContactSheet*'
// Sheets go to $PINFLOW_SHEET_DIR (default: the system's temporary folder); $PINFLOW_SHEET_CELL
// sets the cell size in pixels.
TEST(SpriteArt, DISABLED_ContactSheet) {
  const char* env = std::getenv("PINFLOW_SHEET_DIR");
  const char* cellEnv = std::getenv("PINFLOW_SHEET_CELL");
  std::filesystem::path dir = env ? env : std::filesystem::temp_directory_path();
  // Text that is not a number reads as 0 and is raised to 32, which keeps the 10-pixel margin
  // taken off below from using up the cell.
  const int cell = cellEnv ? std::max(32, std::atoi(cellEnv)) : 170, cols = 8;
  for (auto& [file, sprites] : ContentFiles()) {
    int n = static_cast<int>(sprites.size());
    // Rounds up, so 9 sprites take 2 rows of 8.
    int rows = (n + cols - 1) / cols;
    Image sheet{cols * cell, rows * cell, {}};
    sheet.rgba.resize(static_cast<size_t>(sheet.width) * sheet.height * 4);
    for (int y = 0; y < sheet.height; ++y)
      for (int x = 0; x < sheet.width; ++x) {
        // A checkerboard of 10-pixel squares, so that transparent parts can be told from white or
        // grey ones.
        uint8_t v = ((x / 10 + y / 10) % 2) ? 205 : 225;
        uint8_t* p = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
        p[0] = p[1] = p[2] = v, p[3] = 255;
      }
    int index = 0;
    for (auto& [name, recipe] : sprites.items()) {
      float w = recipe["size"][0], h = recipe["size"][1];
      // Picks the density at which the longer side fills the cell less 10 pixels. With a cell of
      // 170, a 2 x 1 sprite gets 80 pixels a unit and comes out 160 x 80, centred by the offsets
      // below.
      Image img = Rasterize(recipe, static_cast<float>(cell - 10) / std::max(w, h));
      int ox = (index % cols) * cell + (cell - img.width) / 2, oy = (index / cols) * cell + (cell - img.height) / 2;
      for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
          const uint8_t* s = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
          uint8_t* d = &sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4];
          // Blends by the source's alpha, whose colours are not multiplied by it beforehand. Black
          // at alpha 128 over 205 gives 205 * 127 / 255 = 102. The sheet's own alpha is left at
          // 255.
          for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
        }
      std::printf("%s %d %s\n", file.c_str(), index, name.c_str());
      ++index;
    }
    // The surface borrows the sheet's bytes and does not copy them, so the sheet must outlive it.
    // SDL_FreeSurface then leaves those bytes alone.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(sheet.rgba.data(), sheet.width, sheet.height, 32,
                                                              sheet.width * 4, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    std::string out = (dir / ("sprites_" + std::filesystem::path(file).stem().string() + ".png")).string();
    EXPECT_EQ(IMG_SavePNG(surface, out.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
  }
}

}  // namespace
}  // namespace pf
