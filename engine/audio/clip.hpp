#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"

namespace pf {

// A sound made from a recipe in content (sounds/*.json), synthesised once when loaded:
// mono float samples at 44.1 kHz.
struct AudioClip {
  static constexpr int kSampleRate = 44100;
  std::string name;
  std::vector<float> samples;
  size_t frames = 0;  // its length in samples, also when none were synthesised
  double length() const { return static_cast<double>(std::max(samples.size(), frames)) / kSampleRate; }  // seconds
};

// Every clip of the content by name.
namespace AudioClipLibrary {
std::shared_ptr<const AudioClip> Find(const std::string& name);
// Checks the recipe and synthesises it, adding or replacing the clip of that name
// (ContentError through ctx on a bad recipe; nothing is changed then).
std::shared_ptr<const AudioClip> Add(const std::string& name, const json& recipe, LoadContext& ctx);
std::vector<std::shared_ptr<const AudioClip>> All();
void Clear();
// Off: clips loaded from now on keep their length but no samples (a run that plays no sound
// need not spend its start-up synthesising). On by default.
void SetSynthesis(bool on);
}  // namespace AudioClipLibrary

// A clip field: content names the clip; null means none. Shares ownership so that a clip
// replaced by a reload keeps sounding until its sources let go.
struct AudioClipRef {
  std::shared_ptr<const AudioClip> clip;
  explicit operator bool() const { return clip != nullptr; }
  const AudioClip* operator->() const { return clip.get(); }
  bool operator==(const AudioClipRef&) const = default;
};

template <>
struct FieldTraits<AudioClipRef> {
  static void load(const json& j, AudioClipRef& v, LoadContext& ctx);
  static json dump(const AudioClipRef& v);
  static void dumpTo(const AudioClipRef& v, json& out);
};

}  // namespace pf
