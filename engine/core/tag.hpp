#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

// An interned object tag: comparisons are integer compares.
class Tag {
 public:
  Tag() = default;
  explicit Tag(std::string_view name);
  Tag(const char* name) : Tag(std::string_view(name)) {}
  const std::string& name() const;
  uint32_t id() const { return id_; }
  bool empty() const { return id_ == 0; }
  bool operator==(const Tag&) const = default;

 private:
  uint32_t id_ = 0;  // 0 is "Untagged"
};

}  // namespace pf
