#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"

namespace pf {

struct ClipRecipe;  // a clip's checked recipe, ready to synthesise (clip.cpp)

// A sound made from a recipe in content (sounds/*.json): mono float samples at 44.1 kHz.
// Short clips are synthesised once when loaded; a long one (music) is not held as samples but
// made as it plays, by a ClipStream, sample for sample the same.
struct AudioClip {
  static constexpr int kSampleRate = 44100;
  // Longer clips are streamed: a minute of music held as floats is 10 MB.
  static constexpr double kStreamedAbove = 5;  // seconds
  std::string name;
  std::vector<float> samples;
  size_t frames = 0;  // its length in samples, also when none were synthesised
  std::shared_ptr<const ClipRecipe> stream;  // set for a streamed clip
  float first = 0;                           // a streamed clip's first sample (a loop's end leads into it)
  double length() const { return static_cast<double>(std::max(samples.size(), frames)) / kSampleRate; }  // seconds
};

// Makes a clip's samples in order, a block at a time, each exactly as synthesising the whole
// clip at once would. A voice playing a streamed clip holds one; its buffers are made here, so
// reading allocates nothing.
class ClipStream {
 public:
  explicit ClipStream(std::shared_ptr<const ClipRecipe> recipe);
  ~ClipStream();
  ClipStream(const ClipStream&) = delete;
  ClipStream& operator=(const ClipStream&) = delete;
  const ClipRecipe* recipe() const { return recipe_.get(); }
  // Reads another clip from its beginning, in the buffers it has where they are big enough
  // (a playlist's pieces taking turns on one voice allocate nothing once each has played).
  void Bind(std::shared_ptr<const ClipRecipe> recipe);
  size_t frames() const;
  // Sample i (0 past the end). Reading forward, or the sample just before the current block,
  // is cheap; a read further back starts again from the beginning.
  float At(size_t i);

 private:
  struct PartState;
  void restart();
  void next();
  std::shared_ptr<const ClipRecipe> recipe_;
  std::vector<PartState> parts_;
  std::vector<double> phases_, incs_;  // every oscillator of every part
  std::vector<float> block_, scratch_;
  size_t begin_ = 0, end_ = 0;  // block_ holds samples [begin_, end_)
  float before_ = 0;            // sample begin_ - 1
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
