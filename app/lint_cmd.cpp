// `pinflow lint DIR`: checks every content file and lists each fault as FILE: JSON_PATH: MESSAGE.
#include <cstdio>

#include "app/tools.hpp"
#include "engine/content/content.hpp"
#include "pieces/tags.hpp"

namespace pf::app {

int RunLintCommand(const std::string& contentDir) {
  ContentLibrary library(contentDir);
  library.SetKnownTags({tags::kAll.begin(), tags::kAll.end()});
  size_t files = 0;
  auto errors = library.Lint(&files);
  for (const ContentError& e : errors) std::fprintf(stderr, "%s\n", e.what());
  if (!errors.empty()) return 1;
  std::printf("content OK: %zu files\n", files);
  return 0;
}

}  // namespace pf::app
