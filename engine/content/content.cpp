// Placeholder until the loader lands: keeps the program linking.
#include "engine/content/content.hpp"

namespace pf {
struct ContentLibrary::Impl {
  std::filesystem::path root;
};
ContentLibrary::ContentLibrary(std::filesystem::path root) : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(root);
}
ContentLibrary::~ContentLibrary() = default;
ContentLibrary* ContentLibrary::Current() { return nullptr; }
const std::filesystem::path& ContentLibrary::root() const { return impl_->root; }
void ContentLibrary::RegisterAssetKind(std::string, AssetLoader) {}
void ContentLibrary::LoadAssets() {}
std::shared_ptr<GameObject> ContentLibrary::Template(const std::string& path) {
  throw ContentError(path, "", "content loader not built");
}
void ContentLibrary::LoadScene(const std::string& path, Scene&) {
  throw ContentError(path, "", "content loader not built");
}
std::vector<ContentError> ContentLibrary::Lint() { return {}; }
std::filesystem::path ContentLibrary::Resolve(const std::string& p, const std::string&) const {
  return impl_->root / p;
}
}  // namespace pf
