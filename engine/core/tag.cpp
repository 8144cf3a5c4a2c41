/*
 * Interns tag names in one process-wide table under a mutex, so equal names share an id and an id
 * indexes back to its name.
 */
#include "engine/core/tag.hpp"

#include "engine/core/fork_safety.hpp"

#include <deque>
#include <mutex>
#include <new>
#include <unordered_map>

namespace pf {
namespace {
struct TagTable {
  std::mutex mu;
  // Slot 0 is seeded here and in ids for default-constructed tags, so the first new name gets 1.
  std::deque<std::string> names{""};
  std::unordered_map<std::string, uint32_t> ids{{"", 0}};
};
TagTable& table() {
  static TagTable t;
  static const bool guarded =
      (ForkSafety::Register(
           1, [] { t.mu.lock(); }, [] { t.mu.unlock(); }, [] { new (&t.mu) std::mutex; }),
       true);
  (void)guarded;
  return t;
}
}  // namespace

Tag::Tag(std::string_view name) {
  auto& t = table();
  std::lock_guard lock(t.mu);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) {
    id_ = it->second;
    return;
  }
  // Size before the append is the index the name will take.
  id_ = static_cast<uint32_t>(t.names.size());
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id_);
}

const std::string& Tag::name() const {
  auto& t = table();
  std::lock_guard lock(t.mu);
  return t.names[id_];  // deque: references stay valid as it grows
}

}  // namespace pf
