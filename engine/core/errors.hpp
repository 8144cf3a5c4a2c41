#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace pf {

// A fault of the content found while loading it: names the file and the JSON path.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string jsonPath, const std::string& message)
      : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message),
        file_(std::move(file)), path_(std::move(jsonPath)), message_(message) {}
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return path_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, path_, message_;
};

// Dereferencing an empty or destroyed link.
class MissingLinkError : public std::runtime_error {
 public:
  explicit MissingLinkError(const std::string& field)
      : std::runtime_error("missing link: " + field + " is not set or its target was destroyed"),
        field_(field) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// Indexing past the end of an array that the content fills.
class IndexError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// Element i of a content array that the code indexes: an IndexError naming the field
// ("Type.field has no element 7 (it has 5)") rather than a read past the end.
[[noreturn]] inline void ThrowNoElement(std::string_view type, std::string_view field, long long i, size_t size) {
  throw IndexError(std::string(type) + "." + std::string(field) + " has no element " + std::to_string(i) +
                   " (it has " + std::to_string(size) + ")");
}
template <class V>
decltype(auto) ElementAt(V& v, long long i, std::string_view type, std::string_view field) {
  if (i < 0 || static_cast<unsigned long long>(i) >= v.size()) ThrowNoElement(type, field, i, v.size());
  return v[static_cast<size_t>(i)];
}

}  // namespace pf
