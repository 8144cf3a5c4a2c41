#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/content.hpp"
#include "engine/content/shapes.hpp"
#include "engine/core/log.hpp"
#include "engine/render/raster.hpp"
#include "engine/render/sprite.hpp"
#include "fuzz/targets.hpp"

namespace fs = std::filesystem;

namespace pf::fuzz {
namespace {

// A private copy of the shipped content (so inputs can use its templates and sprites) plus
// an asset-only folder; both removed at exit.
struct Roots {
  fs::path base, content, assets;
  Roots() {
    std::string tmpl = (fs::temp_directory_path() / "pf_fuzz_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    base = tmpl;
    content = base / "content";
    assets = base / "assets";
    fs::copy(fs::path(PINFLOW_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    for (const char* d : {"templates", "scenes"}) fs::create_directories(content / d);
    for (const char* d : {"sprites", "sounds"}) fs::create_directories(assets / d);
    Log::SetQuiet(true);
    // Shipped templates name shipped sprites and sounds.
    ContentLibrary lib(content);
    lib.LoadAssets();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(roots().base, ec);
    });
  }
  static Roots& roots() {
    static Roots r;
    return r;
  }
};

void write(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

struct ShapeContext final : LoadContext {
  std::string name = "fuzz.json";
  const std::string& file() const override { return name; }
  void deferObject(const json&, std::string, std::function<void(const std::shared_ptr<GameObject>&)>) override {}
};

}  // namespace

void ContentInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  Roots& r = Roots::roots();
  char mode = static_cast<char>(data[0]);
  if (std::string("TSHsa").find(mode) == std::string::npos) mode = "TSHsa"[data[0] % 5];
  ++data;
  --size;
  try {
    switch (mode) {
      case 'T': {
        write(r.content / "templates/__fuzz__.json", data, size);
        ContentLibrary lib(r.content);  // fresh: templates are cached per library
        lib.Template("templates/__fuzz__.json");
        break;
      }
      case 'S': {
        write(r.content / "scenes/__fuzz__.json", data, size);
        ContentLibrary lib(r.content);
        Scene scene;
        lib.LoadScene("scenes/__fuzz__.json", scene);
        break;
      }
      case 'H': {
        json shape = json::parse(data, data + size, nullptr, false);
        if (shape.is_discarded()) return;
        ShapeContext ctx;
        ExpandShape(shape, ctx);
        break;
      }
      default: {
        const char* folder = mode == 's' ? "sprites" : "sounds";
        const char* other = mode == 's' ? "sounds" : "sprites";
        fs::remove(r.assets / other / "__fuzz__.json");
        write(r.assets / folder / "__fuzz__.json", data, size);
        ContentLibrary lib(r.assets);
        lib.LoadAssets();
        if (mode == 's') {
          // A recipe that loaded must also draw; few pixels keep each run quick.
          json doc = json::parse(data, data + size, nullptr, false);
          for (auto& [name, recipe] : doc.items()) Rasterize(recipe, 4);
        }
        break;
      }
    }
  } catch (const ContentError&) {
    // Reported to the author with file and path: the expected outcome for a bad file.
  }
}

}  // namespace pf::fuzz
