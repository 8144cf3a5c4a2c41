#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/errors.hpp"
#include "engine/core/registry.hpp"

namespace pf {

// A link to a template that is built the first time it is used, for long lists of which a
// session uses few (the boards). Loading checks that the file exists; a fault inside the file
// is a ContentError naming it when the template is first used (and when content is linted).
class TemplateLink {
 public:
  using Loader = std::function<std::shared_ptr<GameObject>()>;
  TemplateLink() = default;
  TemplateLink(std::shared_ptr<GameObject> tmpl) : tmpl_(std::move(tmpl)) {}
  TemplateLink(std::string path, Loader load) : path_(std::move(path)), load_(std::move(load)) {}

  // Set: a template is given or named (naming one does not load it).
  explicit operator bool() const { return tmpl_ || load_; }
  const std::string& path() const { return path_; }
  GameObject* get() const {
    if (!tmpl_ && load_) tmpl_ = load_();
    return tmpl_.get();
  }
  GameObject* require() const {
    GameObject* p = get();
    if (!p) throw MissingLinkError(field_ ? field_ : "template link");
    return p;
  }
  GameObject* operator->() const { return require(); }
  GameObject& operator*() const { return *require(); }
  void reset() {
    tmpl_.reset();
    load_ = nullptr;
    path_.clear();
  }
  void setFieldName(const char* name) { field_ = name; }

 private:
  std::string path_;
  Loader load_;
  mutable std::shared_ptr<GameObject> tmpl_;
  const char* field_ = nullptr;
};

// What a content loader offers for TemplateLink fields: the path checked now, the template
// built by the returned loader later.
struct TemplateSource {
  virtual ~TemplateSource() = default;
  virtual TemplateLink::Loader deferTemplate(const std::string& contentPath, const std::string& jsonPath) = 0;
};

template <>
struct FieldTraits<TemplateLink> {
  static void load(const json& j, TemplateLink& link, LoadContext& ctx);
  static void dumpTo(const TemplateLink& link, json& out) { detail::DumpLinkTarget(link.get(), out); }
  static void name(TemplateLink& link, const char* n) { link.setFieldName(n); }
};

}  // namespace pf
