/*
 * Decides whether a file about to be written would land on the player's store or in the content
 * folder. Set() stores the run's two folders under a lock; the short Refusal() copies them out and
 * hands them to the long one, which compares resolved paths.
 */
#include "engine/platform/output_guard.hpp"

#include <filesystem>
#include <mutex>

#include "engine/core/context.hpp"

namespace fs = std::filesystem;

namespace pf {
namespace {
struct Dirs {
  std::mutex mu;
  std::string data, content;
};
Dirs& dirs() { return EngineContext::Current().shared<Dirs>(); }
// weakly_canonical accepts a path whose last parts do not exist yet, as with a new output file. On
// an error the path is only tidied as text.
fs::path real(const std::string& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return ec ? fs::path(p).lexically_normal() : r;
}
// Compares whole path elements, so /a/b holds /a/b/c but not /a/bc.
bool inside(const fs::path& p, const fs::path& dir) {
  auto [d, q] = std::mismatch(dir.begin(), dir.end(), p.begin(), p.end());
  return d == dir.end();
}
}  // namespace

void OutputGuard::Set(const std::string& dataDir, const std::string& contentDir) {
  std::lock_guard lock(dirs().mu);
  dirs().data = dataDir;
  dirs().content = contentDir;
}

std::string OutputGuard::Refusal(const std::string& path) {
  std::string data, content;
  {
    std::lock_guard lock(dirs().mu);
    data = dirs().data;
    content = dirs().content;
  }
  return Refusal(path, data, content);
}

std::string OutputGuard::Refusal(const std::string& path, const std::string& dataDir, const std::string& contentDir) {
  fs::path out = real(path);
  if (!dataDir.empty() && out.parent_path() == real(dataDir)) {
    std::string name = out.filename().string();
    // The store, its SQLite side files, the copies of a damaged one, and the lock.
    if (name.rfind("prefs.db", 0) == 0 || name == "pinflow.lock")
      return "'" + path + "' is a file of the player's store in " + dataDir;
  }
  if (!contentDir.empty() && inside(out, real(contentDir))) return "'" + path + "' is inside the content folder " + contentDir;
  return {};
}

}  // namespace pf
