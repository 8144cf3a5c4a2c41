#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/content_limits.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace pf {


// The game's content folder: asset recipes, templates and scenes, loaded from JSON.
// Content paths are relative to the folder ("levels/level01.json") and never leave it.
// The file format is described in docs/content.md.
class ContentLibrary {
 public:
  explicit ContentLibrary(std::filesystem::path root);
  ~ContentLibrary();
  static ContentLibrary* Current();
  const std::filesystem::path& root() const;

  // A loader for one kind of asset: every "<folder>/*.json" file is an object of named
  // recipes; `load` is called for each entry (name, recipe) and throws ContentError on faults.
  using AssetLoader = std::function<void(const std::string& name, const json& recipe, LoadContext& ctx)>;
  static void RegisterAssetKind(std::string folder, AssetLoader load);
  // A recipe that a loader keeps, shared with the parsed file it came from where `ctx` is an
  // asset file's (parsed files are never changed), else a copy.
  static std::shared_ptr<const json> KeepRecipe(const json& recipe, const LoadContext& ctx);
  // Parsed files are shared by every library in the process (on by default), so that a
  // process building game after game (the solver, tests) parses each file once. Off, a parsed
  // file lives only as long as the library that uses it: a program that builds one game holds
  // no second copy of its text and no parse of files it has done with.
  static void ShareParsedFiles(bool on);
  // A settings file at the top of the folder ("services.json") that Lint reads with the
  // parser of the code that uses it: `check` returns false with a message on a fault.
  // Registered by that code, so that the content layer needs none of it.
  using SettingsCheck = std::function<bool(const std::string& text, std::string& error)>;
  static void RegisterSettingsFile(std::string file, SettingsCheck check);
  // Loads every registered asset folder (sprites, sounds, ...), in registration order.
  void LoadAssets();

  // A template by content path, loaded once and cached. Throws ContentError.
  std::shared_ptr<GameObject> Template(const std::string& path);
  // Loads a scene file into `scene`: its roots are added and activated. Throws ContentError.
  void LoadScene(const std::string& path, Scene& scene);
  // Checks every asset, template and scene file; returns every fault found and never throws.
  // Scene trees are built and their links resolved but not activated, so no game code runs.
  std::vector<ContentError> Lint(size_t* filesChecked = nullptr);
  // From then on an object tag outside `tags` is a content fault (empty: any tag). The
  // engine knows no tags; the linter gives it the game's.
  void SetKnownTags(std::vector<std::string> tags);
  // The absolute path of a content path, or ContentError when it leaves the folder.
  std::filesystem::path Resolve(const std::string& contentPath, const std::string& fromFile = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
