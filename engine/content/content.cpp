/*
 * Turns JSON files under one content folder into object trees, scenes and assets, and reports
 * faults by file and JSON path. A path is normalised and checked against the folder, its text is
 * parsed or taken from a process-wide cache, and a FileLoader builds objects from the result.
 * Links are put off until the tree they sit in is built: object paths are resolved first, then
 * links to other templates, which may load further files through the same library. The library's
 * maps of finished, half-linked and loading templates decide whether such a request is answered,
 * loaded or refused as a cycle.
 */
#include "engine/content/content.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/content/shapes.hpp"
#include "engine/core/context.hpp"
#include "engine/core/template_link.hpp"

namespace fs = std::filesystem;

namespace pf {

namespace {

// A type of its own, so that EngineContext::shared can keep one list of open libraries for the
// games that share it.
struct LiveLibraries {
  std::vector<ContentLibrary*> list;
};
std::vector<ContentLibrary*>& liveLibraries() { return EngineContext::Current().shared<LiveLibraries>().list; }

struct AssetKind {
  std::string folder;
  ContentLibrary::AssetLoader load;
};
// Registrations belong to the process, not to one library. The list is made on the first call, so
// a registration that runs during static initialisation finds it ready.
std::vector<AssetKind>& assetKinds() {
  static std::vector<AssetKind> v;
  return v;
}

std::vector<std::pair<std::string, ContentLibrary::SettingsCheck>>& settingsFiles() {
  static std::vector<std::pair<std::string, ContentLibrary::SettingsCheck>> v;
  return v;
}

// One reference token of a JSON pointer.
std::string token(std::string_view key) {
  // Escapes the two characters that have a meaning in a pointer: a key "a/b~c" becomes "a~1b~0c".
  // Without this a slash in a key would read as one more level of the path.
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

std::string child(const std::string& path, std::string_view key) { return path + "/" + token(key); }
std::string child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

// A plain value is shown with its type, as in "number 5", while an array or object gives its type
// name only, so that a message does not carry a whole subtree.
std::string typeOf(const json& j) {
  return std::string(j.type_name()) + (j.is_primitive() ? " " + j.dump() : "");
}

// Files of `dir` (a content-relative folder) ending in .json, as sorted content paths.
std::vector<std::string> listJson(const fs::path& root, const std::string& dir, bool recursive) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::path base = root / dir;
  if (!fs::is_directory(base, ec)) return out;
  auto add = [&](const fs::directory_entry& e) {
    // A .json name that is not a file (a directory) is listed too: reading it reports it.
    if (e.path().extension() == ".json")
      out.push_back(fs::relative(e.path(), root, ec).generic_string());
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(base, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      add(*it);
  } else {
    for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      add(*it);
  }
  // Directory order differs between file systems; sorting makes the load order, and with it the
  // first fault reported, the same everywhere.
  std::sort(out.begin(), out.end());
  return out;
}

// Asset recipes hold values, never references to objects.
class AssetContext final : public LoadContext {
 public:
  // Shares the parsed document rather than copying it, so that KeepRecipe can hand out a recipe
  // that keeps the document alive.
  AssetContext(std::string file, std::shared_ptr<const json> document)
      : file_(std::move(file)), document_(std::move(document)) {}
  const std::string& file() const override { return file_; }
  const std::shared_ptr<const json>& document() const { return document_; }
  void deferObject(const json&, std::string path, std::function<void(const std::shared_ptr<GameObject>&)>) override {
    throw ContentError(file_, std::move(path), "asset recipes cannot link to objects");
  }

 private:
  std::string file_;
  std::shared_ptr<const json> document_;
};

}  // namespace

// ---- the library's state ----

namespace content_detail {
// The state behind a ContentLibrary. A template moves through it in order: its key is in `loading`
// while its tree is built, in `partial` while its links to other templates are resolved, and in
// `templates` when done. The maps are keyed by normalised path, so different spellings of one file
// meet in one entry.
struct Library {
  fs::path root;
  fs::path canonicalRoot;  // empty when the folder does not exist
  // Finished templates. An object with "use" gets a clone of one of these, so the tree held here
  // stays as its file describes it.
  std::map<std::string, std::shared_ptr<GameObject>> templates;
  // Roots whose object links are resolved and whose template links are being resolved: other
  // templates may link to them already.
  std::map<std::string, std::shared_ptr<GameObject>> partial;
  std::vector<std::string> loading;  // template files being built, outermost first
  std::set<std::string, std::less<>> knownTags;  // empty: any tag
  // Lazy template links hold this weakly: one used after its library is gone fails clearly.
  std::shared_ptr<Library*> self = std::make_shared<Library*>(this);
  bool eagerTemplates = false;  // while linting: every lazy link is built at once
  // Content paths already found inside the folder: a scene links to the same few files many
  // times, and each check walks the path's folders.
  mutable std::map<std::string, fs::path, std::less<>> resolved;

  std::string normalise(const std::string& contentPath, const std::string& fromFile,
                        const std::string& jsonPath) const;
  fs::path resolve(const std::string& contentPath, const std::string& fromFile, const std::string& jsonPath) const;
  std::shared_ptr<const json> readJson(const std::string& contentPath, const std::string& fromFile,
                                       const std::string& jsonPath) const;
  std::shared_ptr<GameObject> getTemplate(const std::string& contentPath, const std::string& fromFile,
                                          const std::string& jsonPath);
  // A template root for a {"template": path} link, which may be one still resolving its links.
  std::shared_ptr<GameObject> linkTemplate(const std::string& contentPath, const std::string& fromFile,
                                           const std::string& jsonPath);
  std::shared_ptr<GameObject> loadTemplate(const std::string& key);
  std::vector<std::shared_ptr<GameObject>> buildScene(const std::string& key, Scene* scene);
  void loadAssetFile(const AssetKind& kind, const std::string& file, std::vector<ContentError>* errors);
};
}  // namespace content_detail
using content_detail::Library;

// Adds nothing to Library; it lets FileLoader and the other helpers work on the state without
// naming the nested type.
struct ContentLibrary::Impl : Library {};

// Works on the text of the path alone and does not touch the disk: "levels/./a.json" becomes
// "levels/a.json". A ".." is refused wherever it stands, even where the path would end inside the
// folder. Faults are put on the file that holds the reference, or on the path itself when code
// asked for it directly.
std::string Library::normalise(const std::string& contentPath, const std::string& fromFile,
                                            const std::string& jsonPath) const {
  auto bad = [&](const std::string& why) -> ContentError {
    return ContentError(fromFile.empty() ? contentPath : fromFile, jsonPath,
                        "content path '" + contentPath + "' " + why);
  };
  if (contentPath.empty()) throw bad("is empty");
  fs::path p(contentPath);
  // The tests cover different spellings: on Windows "/x" has no drive and so does not count as
  // absolute, and "C:x" has a drive but is relative.
  if (p.is_absolute() || p.has_root_name() || contentPath.front() == '/')
    throw bad("is absolute; content paths are relative to the content folder");
  for (const auto& part : p)
    if (part == "..") throw bad("leaves the content folder");
  return p.lexically_normal().generic_string();
}

fs::path Library::resolve(const std::string& contentPath, const std::string& fromFile,
                                       const std::string& jsonPath) const {
  std::string key = normalise(contentPath, fromFile, jsonPath);
  if (auto it = resolved.find(key); it != resolved.end()) return it->second;
  fs::path full = root / key;
  if (canonicalRoot.empty()) return full;  // nothing there to escape to; opening reports it
  std::error_code ec;
  // The weak form also accepts a path whose last parts do not exist, so a missing file gets past
  // here and is reported by the caller, which knows what was being looked for.
  fs::path real = fs::weakly_canonical(full, ec);
  if (ec) return full;
  // A symbolic link inside the folder may still lead out of it.
  auto [rootEnd, realIt] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), real.begin(), real.end());
  // The whole canonical root must be a prefix of the real path. The comparison goes by path parts,
  // not characters, so with a root of /data/content a file in /data/content2 does not pass.
  if (rootEnd != canonicalRoot.end())
    throw ContentError(fromFile.empty() ? key : fromFile, jsonPath,
                       "content path '" + contentPath + "' leaves the content folder");
  // Stored only after the check has passed: a path that leaves the folder is checked, and refused,
  // again on each use.
  resolved.emplace(key, real);
  return real;
}

namespace {
// The loader walks a file's objects recursively: a file nested deeper than any content needs
// is refused before it is parsed, with where the limit was passed. Strings are skipped, so
// brackets inside them do not count. Linear in the file's size.
void checkNesting(const std::string& s, const std::string& file) {
  size_t depth = 0, line = 1;
  bool inString = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\n') ++line;
    if (inString) {
      // Skips the character after a backslash, so that an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Exactly kMaxContentNesting levels still pass; the next opening bracket is refused.
      if (++depth > kMaxContentNesting)
        throw ContentError(file, "", "nested deeper than " + std::to_string(kMaxContentNesting) +
                                         " arrays and objects (at line " + std::to_string(line) + ")");
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The test for depth above 0 keeps a stray closing bracket from wrapping the unsigned count
      // round to a huge value; the parser reports the bracket itself.
      --depth;
    }
  }
}
}  // namespace

namespace {
// Parsed content files, shared by every library in the process: the solver and the tests build
// a game again and again from the same files, and parsing them was most of each start-up. An
// entry is used only while the file's bytes are exactly the ones it was parsed from, so an
// edited file is parsed (and checked) again. Bounded by the bytes of text it holds; the least
// recently used entries go first. Parsed trees are never changed once shared.
class ParsedFiles {
 public:
  // The caller passes the text it has just read, so a hit saves the parsing but not the reading. A
  // hit also renews the entry's place in the order of use. Null means that the text has to be
  // parsed.
  std::shared_ptr<const json> find(const std::string& path, const std::string& text) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end() || it->second.text != text) return nullptr;
    it->second.used = ++clock_;
    return it->second.doc;
  }
  void put(const std::string& path, std::string text, std::shared_ptr<const json> doc) {
    // A text above a quarter of the bound (1 MiB of 4) is not kept, so one large file cannot push
    // out nearly everything else.
    if (text.size() > kMaxBytes / 4 || !shared_) return;
    std::lock_guard lock(mutex_);
    // The old entry for this path goes first and its size is taken off; otherwise `bytes_` would
    // count the path twice and entries would be dropped too early.
    if (auto it = entries_.find(path); it != entries_.end()) {
      bytes_ -= it->second.text.size();
      entries_.erase(it);
    }
    // Makes room before adding: with 3.8 MiB held and 0.5 MiB arriving, the oldest entries go
    // until at most 3.5 MiB are left. The scan for the oldest is linear in the number of entries.
    while (bytes_ + text.size() > kMaxBytes && !entries_.empty()) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
      bytes_ -= oldest->second.text.size();
      entries_.erase(oldest);
    }
    // The size has to be read before the text is moved into the entry on the next line.
    bytes_ += text.size();
    entries_[path] = Entry{std::move(text), std::move(doc), ++clock_};
  }
  void share(bool on) {
    shared_ = on;
    // Turning sharing off also empties the cache. Documents already handed out live on through
    // their own shared pointers.
    if (on) return;
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr size_t kMaxBytes = size_t{4} << 20;
  std::atomic<bool> shared_{true};
  struct Entry {
    std::string text;
    std::shared_ptr<const json> doc;
    uint64_t used = 0;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  size_t bytes_ = 0;
  uint64_t clock_ = 0;
};
ParsedFiles& parsedFiles() {
  static ParsedFiles cache;
  return cache;
}
}  // namespace

// Reads the file on every call and asks the cache only afterwards, because the cache compares the
// whole text. A missing file is blamed on the place that refers to it, if there is one, while a
// fault inside the text is blamed on the file itself. The result may be shared with other
// libraries and must not be changed.
std::shared_ptr<const json> Library::readJson(const std::string& contentPath, const std::string& fromFile,
                                              const std::string& jsonPath) const {
  std::string key = normalise(contentPath, fromFile, jsonPath);
  fs::path full = resolve(contentPath, fromFile, jsonPath);
  std::error_code ec;
  if (fs::exists(full, ec) && !fs::is_regular_file(full, ec)) {
    if (fromFile.empty()) throw ContentError(key, "", "is not a file (a directory?)");
    throw ContentError(fromFile, jsonPath, "'" + key + "' is not a file (a directory?)");
  }
  if (!fs::is_regular_file(full, ec)) {
    if (fromFile.empty()) throw ContentError(key, "", "file not found in " + root.string());
    throw ContentError(fromFile, jsonPath, "file '" + key + "' not found in the content folder");
  }
  std::ifstream in(full, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) throw ContentError(key, "", "cannot read the file");
  std::string s = text.str();
  if (auto cached = parsedFiles().find(full.string(), s)) return cached;
  // Has to come before the parse, and needs to run only on a cache miss: text in the cache has
  // passed it already.
  checkNesting(s, key);
  try {
    auto doc = std::make_shared<const json>(json::parse(s, nullptr, /*allow_exceptions=*/true,
                                                        /*ignore_comments=*/false));
    // The text is moved away only once parsing has succeeded; the handler below still needs it to
    // count lines.
    parsedFiles().put(full.string(), std::move(s), doc);
    return doc;
  } catch (const json::parse_error& e) {
    // Line and column of the offending byte (1-based), counted here so the message does not
    // depend on the library version's wording.
    size_t at = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, s.size());
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at; ++i) {
      if (s[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    // Drops the library's own prefix, whose position would repeat the one worked out above. A
    // message without the phrase is kept whole.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    throw ContentError(key, "", "JSON syntax error at line " + std::to_string(line) + ", column " +
                                    std::to_string(col) + ": " + what);
  } catch (const json::exception& e) {
    // A number beyond double range (1e999) is an out_of_range, not a parse_error.
    std::string what = e.what();
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    throw ContentError(key, "", "JSON number out of range: " + what);
  }
}

// ---- one template or scene file ----

namespace {

// Builds the objects of one template or scene file and is used for that file only. The calls have
// an order: buildObject for each root, then resolvePaths, then resolveTemplates. As a LoadContext
// it collects the links that fields ask for, and as a TemplateSource it makes the loaders of lazy
// template links.
class FileLoader final : public LoadContext, public TemplateSource {
 public:
  enum class Kind { Template, Scene };
  FileLoader(Library& lib, std::string file, Kind kind)
      : lib_(lib), file_(std::move(file)), kind_(kind) {}

  const std::string& file() const override { return file_; }
  void deferObject(const json& ref, std::string path,
                   std::function<void(const std::shared_ptr<GameObject>&)> assign) override {
    // The target may stand later in the file and not exist yet, so the reference is copied and
    // kept with its path and the function that will store the object.
    deferred_.push_back({ref, std::move(path), std::move(assign)});
  }

  TemplateLink::Loader deferTemplate(const std::string& contentPath, const std::string& jsonPath) override;

  std::shared_ptr<GameObject> buildObject(const json& j, const std::string& path);
  // Links by object path: relative to the template root, or from a root name in a scene.
  void resolvePaths(const std::vector<std::shared_ptr<GameObject>>& roots, Scene* scene);
  // Links to {"template": path}; run after resolvePaths.
  void resolveTemplates();

 private:
  struct Deferred {
    json ref;
    std::string path;
    std::function<void(const std::shared_ptr<GameObject>&)> assign;
  };
  [[noreturn]] void failAt(const std::string& path, const std::string& message) const {
    throw ContentError(file_, path, message);
  }
  float number(const json& j, const std::string& path) const;
  void loadComponent(GameObject& obj, const json& j, const std::string& path);
  void loadField(Component& c, const FieldInfo& f, const json& v, const std::string& path);
  void applySet(GameObject& obj, const json& set, const std::string& path);
  void finish(Component& c, const std::string& path);

  Library& lib_;
  std::string file_;
  Kind kind_;
  std::vector<Deferred> deferred_;
};

float FileLoader::number(const json& j, const std::string& path) const {
  if (!j.is_number()) failAt(path, "expected a number, got " + typeOf(j));
  double d = j.get<double>();
  if (!std::isfinite(d)) failAt(path, "number is not finite");
  // Checked before the cast, because converting a double outside float range is undefined in C++.
  // 1e39 is a valid double but is refused here, since a float ends near 3.4e38.
  if (std::abs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    failAt(path, "number " + j.dump() + " is beyond float range");
  return static_cast<float>(d);
}

void FileLoader::loadField(Component& c, const FieldInfo& f, const json& v, const std::string& path) {
  // Field loaders report faults at jsonPath, so it is set before each one runs. A ContentError
  // goes through unchanged because it may point deeper into the value; any other exception gets
  // this field's path.
  jsonPath = path;
  try {
    f.load(c, v, *this);
  } catch (const ContentError&) {
    throw;
  } catch (const std::exception& e) {
    failAt(path, e.what());
  }
}

// Runs once the fields given for a component have been loaded, so validate sees them together and
// not half set. Links put off through deferObject are assigned later, so validate cannot rely on
// them. A component changed by "set" passes through here again with its new values.
void FileLoader::finish(Component& c, const std::string& path) {
  // Loading a list of links replaces its elements: give them their field names again.
  c.type().initLinks(c);
  if (c.type().validate) {
    jsonPath = path;
    c.type().validate(c, *this);
  }
}

void FileLoader::loadComponent(GameObject& obj, const json& j, const std::string& path) {
  if (!j.is_object()) failAt(path, "expected a component {\"type\": name, ...}, got " + typeOf(j));
  auto t = j.find("type");
  if (t == j.end() || !t->is_string()) failAt(path, "component has no \"type\" name");
  std::string name = t->get<std::string>();
  const TypeInfo* type = Registry::Find(name);
  if (!type) failAt(child(path, "type"), "unknown component type '" + name + "'");
  Component* c = obj.AddComponent(*type);
  for (auto& [key, value] : j.items()) {
    if (key == "type") continue;
    std::string fieldPath = child(path, key);
    // The type's own fields are looked up first, so a type that declares a field called "enabled"
    // gets the value itself, and the common switch applies only to the others. "type" is skipped
    // above and can never reach a field.
    if (const FieldInfo* f = type->findField(key)) {
      loadField(*c, *f, value, fieldPath);
    } else if (key == "enabled") {
      if (!value.is_boolean()) failAt(fieldPath, "expected a boolean, got " + typeOf(value));
      c->setEnabled(value.get<bool>());
    } else {
      failAt(fieldPath, name + " has no field '" + key + "'");
    }
  }
  finish(*c, path);
}

// Changes fields of components that the copied template already has; it adds none. Each type name
// picks one component, so where the tree holds several of a type only the first one found is
// changed.
void FileLoader::applySet(GameObject& obj, const json& set, const std::string& path) {
  if (!set.is_object()) failAt(path, "expected {\"ComponentType\": {\"field\": value, ...}, ...}");
  for (auto& [typeName, fields] : set.items()) {
    std::string typePath = child(path, typeName);
    const TypeInfo* type = Registry::Find(typeName);
    if (!type) failAt(typePath, "unknown component type '" + typeName + "'");
    if (!fields.is_object()) failAt(typePath, "expected an object of field values, got " + typeOf(fields));
    // The first component of the type in the copy, its root first.
    Component* target = nullptr;
    // Goes depth first: a child's whole subtree is searched before its next sibling. The lambda
    // takes itself as a parameter because it cannot name itself, and `target` doubles as the
    // signal to stop.
    auto search = [&](auto& self, GameObject& o) -> void {
      if ((target = o.GetComponent(*type))) return;
      for (auto& ch : o.children()) {
        self(self, *ch);
        if (target) return;
      }
    };
    search(search, obj);
    if (!target) failAt(typePath, "the template copy has no " + typeName);
    for (auto& [key, value] : fields.items()) {
      std::string fieldPath = child(typePath, key);
      const FieldInfo* f = type->findField(key);
      if (!f) failAt(fieldPath, typeName + " has no field '" + key + "'");
      loadField(*target, *f, value, fieldPath);
    }
    finish(*target, typePath);
  }
}

// Makes one object and, by recursion, its children. It starts from a fresh object or a clone of
// the "use" template, then lays the file's keys over it, so keys left out keep the template's
// values or the defaults. The depth of the recursion is bounded by checkNesting, which ran on the
// text before it was parsed.
std::shared_ptr<GameObject> FileLoader::buildObject(const json& j, const std::string& path) {
  static const std::set<std::string, std::less<>> kKeys = {
      "name", "tag", "active", "position", "rotation", "scale", "survive",
      "components", "children", "use", "set", "shape"};
  if (!j.is_object()) failAt(path, "expected an object, got " + typeOf(j));
  // Done before anything is built, so a misspelt key is reported and not silently ignored.
  for (auto& [key, value] : j.items())
    if (!kKeys.count(key)) failAt(child(path, key), "unknown key '" + key + "'");

  std::shared_ptr<GameObject> obj;
  if (auto u = j.find("use"); u != j.end()) {
    std::string usePath = child(path, "use");
    if (!u->is_string()) failAt(usePath, "expected a template content path, got " + typeOf(*u));
    // May load another file, and that one further files, before it returns. The result is the
    // library's own tree, so the object is made from a clone and the changes below do not reach
    // other users of the template.
    auto tmpl = lib_.getTemplate(u->get<std::string>(), file_, usePath);
    obj = Scene::CloneTree(*tmpl);
  } else {
    if (j.contains("set")) failAt(child(path, "set"), "\"set\" applies only to an object with \"use\"");
    // A name is demanded only without "use": a copy already has its template's name.
    if (!j.contains("name")) failAt(path, "object has no \"name\"");
    obj = std::make_shared<GameObject>();
  }

  if (auto v = j.find("name"); v != j.end()) {
    if (!v->is_string()) failAt(child(path, "name"), "expected a string, got " + typeOf(*v));
    obj->setName(v->get<std::string>());
  }
  if (auto v = j.find("tag"); v != j.end()) {
    if (!v->is_string()) failAt(child(path, "tag"), "expected a string, got " + typeOf(*v));
    if (!lib_.knownTags.empty() && !lib_.knownTags.count(v->get<std::string>()))
      failAt(child(path, "tag"), "unknown tag " + v->dump() + ": no code reacts to it");
    obj->setTag(Tag(v->get<std::string>()));
  }
  if (auto v = j.find("active"); v != j.end()) {
    if (!v->is_boolean()) failAt(child(path, "active"), "expected a boolean, got " + typeOf(*v));
    obj->SetActive(v->get<bool>());
  }
  if (auto v = j.find("survive"); v != j.end()) {
    if (!v->is_boolean()) failAt(child(path, "survive"), "expected a boolean, got " + typeOf(*v));
    obj->surviveSceneLoad = v->get<bool>();
  }
  auto& tf = obj->transform;
  if (auto v = j.find("position"); v != j.end()) {
    std::string p = child(path, "position");
    if (!v->is_array() || (v->size() != 2 && v->size() != 3)) failAt(p, "expected [x, y] or [x, y, z]");
    tf.localPosition.x = number((*v)[0], child(p, 0));
    tf.localPosition.y = number((*v)[1], child(p, 1));
    if (v->size() == 3) tf.localPosition.z = number((*v)[2], child(p, 2));  // [x, y] keeps a copy's z
  }
  if (auto v = j.find("rotation"); v != j.end()) tf.localRotation = number(*v, child(path, "rotation"));
  if (auto v = j.find("scale"); v != j.end()) {
    std::string p = child(path, "scale");
    if (v->is_number()) {
      float s = number(*v, p);
      // One number scales x and y alike and leaves z at 1: 2 gives {2, 2, 1}.
      tf.localScale = {s, s, 1};
    } else if (v->is_array() && v->size() == 2) {
      tf.localScale = {number((*v)[0], child(p, 0)), number((*v)[1], child(p, 1)), 1};
    } else {
      failAt(p, "expected a number or [sx, sy]");
    }
  }

  // Comes before "components" and "shape", so it finds only what the template brought along, not a
  // component of the same type that this object adds itself.
  if (auto v = j.find("set"); v != j.end()) applySet(*obj, *v, child(path, "set"));
  if (auto v = j.find("components"); v != j.end()) {
    std::string p = child(path, "components");
    if (!v->is_array()) failAt(p, "expected an array of components");
    for (size_t i = 0; i < v->size(); ++i) loadComponent(*obj, (*v)[i], child(p, i));
  }
  if (auto v = j.find("shape"); v != j.end()) {
    std::string p = child(path, "shape");
    jsonPath = p;
    // A shape is shorthand: it expands to component JSON that goes through loadComponent like
    // components written out by hand, after the object's own "components".
    json comps = ExpandShape(*v, *this);
    for (auto& c : comps) {
      std::string type = c.value("type", "");
      // Checked here so that the message names the shape as the cause; loadComponent would report
      // an unknown type that the file's author never wrote.
      if (!Registry::Find(type)) failAt(p, "shape needs component type '" + type + "', which is not built in");
      // Expanded fields mirror the shape's keys, so faults point into the shape.
      loadComponent(*obj, c, p);
    }
  }
  if (auto v = j.find("children"); v != j.end()) {
    std::string p = child(path, "children");
    if (!v->is_array()) failAt(p, "expected an array of objects");
    // Each child is complete, with its own children, before it is attached to this object.
    for (size_t i = 0; i < v->size(); ++i) buildObject((*v)[i], child(p, i))->SetParent(obj.get());
  }
  return obj;
}

// Gives the links written as strings their objects; the others wait for resolveTemplates. Needs
// the complete trees, since a link may point to any object in the file. The first path without an
// object ends the load with an error.
void FileLoader::resolvePaths(const std::vector<std::shared_ptr<GameObject>>& roots, Scene* scene) {
  for (auto& d : deferred_) {
    if (!d.ref.is_string()) continue;
    std::string ref = d.ref.get<std::string>();
    std::string_view rel = ref;
    // A leading slash makes no difference: "/Board/Cell" and "Board/Cell" name the same object.
    if (!rel.empty() && rel.front() == '/') rel.remove_prefix(1);
    std::shared_ptr<GameObject> found;
    if (kind_ == Kind::Template) {
      if (GameObject* o = roots.front()->Find(rel)) found = o->sharedSelf();
    } else {
      size_t slash = rel.find('/');
      // "Board/Cell" splits into the root name "Board" and the rest "Cell". Without a slash the
      // whole text is the root name and the rest is empty. Roots may share a name: one that lacks
      // the rest is passed over and the next of that name is tried.
      std::string_view first = rel.substr(0, slash), rest = slash == rel.npos ? "" : rel.substr(slash + 1);
      for (auto& r : roots)
        if (!first.empty() && r->name() == first)
          if (GameObject* o = r->Find(rest)) {
            found = o->sharedSelf();
            break;
          }
      // Objects already in the scene (those that survived a scene load) may be linked too.
      if (!found && scene && !first.empty())
        if (GameObject* o = scene->Find(rel)) found = o->sharedSelf();
    }
    if (!found) failAt(d.path, "no object at path '" + ref + "'");
    d.assign(found);
  }
}

// A pass of its own because linkTemplate may load other files, and those may link back to this
// file's root. By then the object paths in this tree have been resolved.
void FileLoader::resolveTemplates() {
  for (auto& d : deferred_) {
    if (d.ref.is_string()) continue;
    auto t = d.ref.find("template");
    if (d.ref.size() != 1 || t == d.ref.end() || !t->is_string())
      failAt(d.path, "expected an object path or {\"template\": content path}");
    d.assign(lib_.linkTemplate(t->get<std::string>(), file_, child(d.path, "template")));
  }
}

// Checks the path now but loads the template only when the link is first used, so a wrong path is
// reported with the file that holds it and not in the middle of play.
TemplateLink::Loader FileLoader::deferTemplate(const std::string& contentPath, const std::string& jsonPath) {
  std::string key = lib_.normalise(contentPath, file_, jsonPath);
  // Called for its check alone: it throws if the path leads out of the folder.
  lib_.resolve(contentPath, file_, jsonPath);
  std::error_code ec;
  if (!fs::is_regular_file(lib_.root / key, ec))
    failAt(jsonPath, "template '" + key + "' not found in the content folder");
  std::weak_ptr<Library*> weak = lib_.self;
  TemplateLink::Loader load = [weak, key]() -> std::shared_ptr<GameObject> {
    auto lib = weak.lock();
    if (!lib) throw ContentError(key, "", "template used after its content library was closed");
    // The file that held the link is no longer at hand, so a fault in a late load is reported
    // against the template itself.
    return (*lib)->getTemplate(key, "", "");
  };
  if (lib_.eagerTemplates) load();
  return load;
}

// Pops the loading stack however the load ends.
struct LoadingGuard {
  std::vector<std::string>& stack;
  ~LoadingGuard() { stack.pop_back(); }
};

}  // namespace

// Returns the finished template, loading it on first use. The checks have an order: a finished one
// is returned at once, one still being built or linked is a cycle, and only then are the depth and
// the file looked at. A template that failed is not remembered, so asking again loads it again.
std::shared_ptr<GameObject> Library::getTemplate(const std::string& contentPath,
                                                              const std::string& fromFile,
                                                              const std::string& jsonPath) {
  std::string key = normalise(contentPath, fromFile, jsonPath);
  if (auto it = templates.find(key); it != templates.end()) return it->second;
  if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
    std::string chain;
    // The chain starts where the repeated file was first entered: if a uses b and b uses a, it
    // reads "a -> b -> a", without the files that led to a.
    for (auto it = std::find(loading.begin(), loading.end(), key); it != loading.end(); ++it) chain += *it + " -> ";
    throw ContentError(fromFile.empty() ? key : fromFile, jsonPath, "template cycle: " + chain + key);
  }
  // Still linking to other templates: using it now would copy a half-linked tree.
  if (partial.count(key)) {
    std::string chain = key;
    for (auto& l : loading) chain += " -> " + l;
    throw ContentError(fromFile.empty() ? key : fromFile, jsonPath, "template cycle: " + chain + " -> " + key);
  }
  if (loading.size() >= kMaxTemplateChain)
    throw ContentError(fromFile.empty() ? key : fromFile, jsonPath,
                       "templates use templates more than " + std::to_string(kMaxTemplateChain) + " deep");
  resolve(contentPath, fromFile, jsonPath);
  std::error_code ec;
  if (!fs::is_regular_file(root / key, ec)) {
    if (fromFile.empty()) throw ContentError(key, "", "template file not found in " + root.string());
    throw ContentError(fromFile, jsonPath, "template '" + key + "' not found in the content folder");
  }
  return loadTemplate(key);
}

std::shared_ptr<GameObject> Library::linkTemplate(const std::string& contentPath,
                                                               const std::string& fromFile,
                                                               const std::string& jsonPath) {
  std::string key = normalise(contentPath, fromFile, jsonPath);
  // A link needs only the root's identity, which no longer changes, so a half-linked tree will do
  // here. getTemplate must refuse the same tree because its callers may copy it.
  if (auto it = partial.find(key); it != partial.end()) return it->second;
  return getTemplate(contentPath, fromFile, jsonPath);
}

// Builds a template in two stages. If a and b link to each other, a is built and put in `partial`,
// b is then loaded for a's link, finds a's root there and finishes, and after that a finishes too.
std::shared_ptr<GameObject> Library::loadTemplate(const std::string& key) {
  FileLoader loader(*this, key, FileLoader::Kind::Template);
  std::shared_ptr<GameObject> root;
  {
    // Covers only the building of the tree and its object paths. The guard takes the key off at
    // the end of this block, before the template links are followed, and from then on `partial`
    // stands for the template.
    loading.push_back(key);
    LoadingGuard guard{loading};
    auto doc = readJson(key, "", "");
    root = loader.buildObject(*doc, "");
    loader.resolvePaths({root}, nullptr);
  }
  // Templates may link to each other's roots: this one is linkable while its own template
  // links load.
  partial[key] = root;
  try {
    loader.resolveTemplates();
  } catch (...) {
    // A failed template must not stay linkable, and a leftover entry would make the next attempt
    // look like a cycle.
    partial.erase(key);
    throw;
  }
  partial.erase(key);
  templates[key] = root;
  return root;
}

// Builds a scene's roots without adding them to the scene. `scene` is used only to find objects
// that links may point to; it may be null, as in Lint, and links then reach only the file's own
// objects.
std::vector<std::shared_ptr<GameObject>> Library::buildScene(const std::string& key, Scene* scene) {
  auto file = readJson(key, "", "");
  const json& doc = *file;
  if (!doc.is_object()) throw ContentError(key, "", "a scene file is {\"objects\": [...]}");
  for (auto& [k, v] : doc.items())
    if (k != "objects") throw ContentError(key, child("", k), "unknown key '" + k + "'");
  auto objs = doc.find("objects");
  if (objs == doc.end() || !objs->is_array()) throw ContentError(key, "/objects", "expected an array of objects");
  FileLoader loader(*this, key, FileLoader::Kind::Scene);
  std::vector<std::shared_ptr<GameObject>> roots;
  for (size_t i = 0; i < objs->size(); ++i) roots.push_back(loader.buildObject((*objs)[i], child("/objects", i)));
  loader.resolvePaths(roots, scene);
  loader.resolveTemplates();
  return roots;
}

// With `errors` null the first bad recipe throws and the rest of the file is not loaded. With a
// list, each recipe is tried and its fault noted. A file that cannot be read, or is not an object,
// throws either way.
void Library::loadAssetFile(const AssetKind& kind, const std::string& file,
                                         std::vector<ContentError>* errors) {
  auto parsed = readJson(file, "", "");
  const json& doc = *parsed;
  if (!doc.is_object()) throw ContentError(file, "", "an asset file is an object of named recipes");
  AssetContext ctx(file, parsed);
  for (auto& [name, recipe] : doc.items()) {
    std::string path = child("", name);
    try {
      // One context serves all the recipes, so its path is set anew for each. `path` stays as it
      // is for the handlers below, even if a loader has moved jsonPath on.
      ctx.jsonPath = path;
      kind.load(name, recipe, ctx);
    } catch (const ContentError& e) {
      if (!errors) throw;
      errors->push_back(e);
    } catch (const std::exception& e) {
      if (!errors) throw ContentError(file, path, e.what());
      errors->emplace_back(file, path, e.what());
    }
  }
}

void ContentLibrary::ShareParsedFiles(bool on) { parsedFiles().share(on); }

std::shared_ptr<const json> ContentLibrary::KeepRecipe(const json& recipe, const LoadContext& ctx) {
  // The returned pointer refers to the recipe but shares ownership of the whole document, so
  // nothing is copied and the document lives as long as the recipe does. `recipe` must therefore
  // be a value inside that document. With other contexts the value may not outlive the call, so it
  // is copied.
  if (auto* asset = dynamic_cast<const AssetContext*>(&ctx); asset && asset->document())
    return std::shared_ptr<const json>(asset->document(), &recipe);
  return std::make_shared<const json>(recipe);
}

void FieldTraits<TemplateLink>::load(const json& j, TemplateLink& link, LoadContext& ctx) {
  // Cleared first, so that null, and a load that fails, leave no old link behind.
  link.reset();
  if (j.is_null()) return;
  auto t = j.is_object() ? j.find("template") : j.end();
  // The object test comes first: for other types `t` is only a placeholder and must not be read.
  if (!j.is_object() || j.size() != 1 || t == j.end() || !t->is_string())
    ctx.fail("expected {\"template\": content path} or null, got " + typeOf(j));
  // Only a context that can make lazy loaders will do, such as FileLoader. An asset recipe's
  // context is not one, so a template link there is refused.
  auto* source = dynamic_cast<TemplateSource*>(&ctx);
  if (!source) ctx.fail("template links are read only from content files");
  std::string path = t->get<std::string>();
  auto load = source->deferTemplate(path, child(ctx.jsonPath, "template"));
  link = TemplateLink(path, std::move(load));
}

// ---- ContentLibrary ----

ContentLibrary::ContentLibrary(fs::path root) : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(root);
  std::error_code ec;
  // Worked out once, as resolve compares against it for each new path. It stays empty when the
  // folder is missing.
  if (fs::is_directory(impl_->root, ec)) impl_->canonicalRoot = fs::canonical(impl_->root, ec);
  if (ec) impl_->canonicalRoot.clear();
  // Joins the list of the current context; the library opened last is the one that Current
  // returns.
  liveLibraries().push_back(this);
}

ContentLibrary::~ContentLibrary() {
  auto& v = liveLibraries();
  // Removed by value and not popped, since libraries need not close in the reverse order of
  // opening. The list is looked up through the current context, so a library has to close under
  // the context it was opened in.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

ContentLibrary* ContentLibrary::Current() {
  auto& v = liveLibraries();
  return v.empty() ? nullptr : v.back();
}

const fs::path& ContentLibrary::root() const { return impl_->root; }

void ContentLibrary::SetKnownTags(std::vector<std::string> tags) {
  // Replaces the earlier set. An empty list allows any tag again. Only files loaded afterwards are
  // checked against it.
  impl_->knownTags.clear();
  impl_->knownTags.insert(tags.begin(), tags.end());
}

void ContentLibrary::RegisterAssetKind(std::string folder, AssetLoader load) {
  assetKinds().push_back({std::move(folder), std::move(load)});
}

void ContentLibrary::RegisterSettingsFile(std::string file, SettingsCheck check) {
  settingsFiles().emplace_back(std::move(file), std::move(check));
}

void ContentLibrary::LoadAssets() {
  // Kinds load in the order of their registration and the files of each by name, without
  // subfolders. A kind whose loader looks up another's assets must therefore be registered after
  // it. The first fault ends the loading, and assets loaded before it stay.
  for (auto& kind : assetKinds())
    for (auto& file : listJson(impl_->root, kind.folder, false)) impl_->loadAssetFile(kind, file, nullptr);
}

std::shared_ptr<GameObject> ContentLibrary::Template(const std::string& path) {
  // Hands out the library's own tree, not a copy: a change made to it would show in every clone
  // taken later.
  return impl_->getTemplate(path, "", "");
}

void ContentLibrary::LoadScene(const std::string& path, Scene& scene) {
  // Nothing joins the scene until the whole file has loaded: a fault leaves it untouched.
  auto roots = impl_->buildScene(impl_->normalise(path, "", ""), &scene);
  // Reached only when every root was built and linked.
  for (auto& r : roots) scene.AddRoot(r);
}

std::filesystem::path ContentLibrary::Resolve(const std::string& contentPath, const std::string& fromFile) const {
  return impl_->resolve(contentPath, fromFile, "");
}

// Loads everything the folder holds and gathers the faults instead of stopping at the first.
// Assets go first, then levels and templates, then scenes, then the registered settings files. It
// uses the real loaders, so asset loaders take effect as in a normal load, and finished templates
// stay in this library.
std::vector<ContentError> ContentLibrary::Lint(size_t* filesChecked) {
  std::vector<ContentError> errors;
  size_t files = 0;
  // Counts the file and turns whatever it throws into one entry of the list, so the next file is
  // still checked. Bad recipes inside an asset file are added by loadAssetFile itself, so one file
  // may give several entries.
  auto guard = [&](const std::string& file, auto&& fn) {
    ++files;
    try {
      fn();
    } catch (const ContentError& e) {
      errors.push_back(e);
    } catch (const std::exception& e) {
      errors.emplace_back(file, "", e.what());
    }
  };
  std::error_code ec;
  impl_->eagerTemplates = true;
  // Puts the flag back however the function ends, so that links loaded later are lazy again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{impl_->eagerTemplates};
  if (!fs::is_directory(impl_->root, ec)) {
    errors.emplace_back(impl_->root.string(), "", "content folder not found");
  } else {
    for (auto& kind : assetKinds())
      for (auto& file : listJson(impl_->root, kind.folder, false))
        guard(file, [&] { impl_->loadAssetFile(kind, file, &errors); });
    for (const char* dir : {"levels", "templates"})
      for (auto& file : listJson(impl_->root, dir, true)) guard(file, [&] { Template(file); });
    // The built roots are dropped at once; only the faults matter here.
    for (auto& file : listJson(impl_->root, "scenes", false)) guard(file, [&] { impl_->buildScene(file, nullptr); });
    // Settings files (the shipped service settings), read as the game reads them.
    for (auto& file : settingsFiles()) {
      const std::string& name = file.first;  // not a structured binding: a lambda captures it
      if (fs::exists(impl_->root / name, ec))
        guard(name, [&] {
          std::ifstream in(impl_->root / name);
          std::stringstream text;
          text << in.rdbuf();
          std::string why;
          // The check's own reason is used when it gives one; a file that could not be read leaves
          // `why` empty and gets the general message.
          if (!in || !file.second(text.str(), why)) throw ContentError(name, "", why.empty() ? "cannot be read" : why);
        });
    }
  }
  // A broken template is met again by every file that uses it: report it once.
  std::vector<ContentError> unique;
  // Two entries are the same when their full messages match. The first is kept, so the order in
  // which the files were checked is preserved.
  std::set<std::string> seen;
  for (auto& e : errors)
    if (seen.insert(e.what()).second) unique.push_back(e);
  if (filesChecked) *filesChecked = files;
  return unique;
}

}  // namespace pf
