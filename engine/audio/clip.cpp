/*
 * Turns JSON sound recipes into audio clips and makes their samples. A recipe is first checked in
 * full, then its times and frequencies are worked out once as sample positions and oscillator
 * steps in a read-only recipe. A stream walks that recipe block by block and keeps all the moving
 * state itself, so many streams can share one recipe. Loading a short clip runs such a stream to
 * its end and stores the samples; a longer clip keeps the recipe for its players to stream from.
 * The loaded clips and the switch that turns synthesis off belong to the current engine context.
 */
#include "engine/audio/clip.hpp"
#include "engine/core/content_limits.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/audio/mixer.hpp"
#include "engine/core/context.hpp"
#include "engine/content/content.hpp"

namespace pf {

// The parts of a recipe, named outside this file's anonymous namespace because the checked
// recipe of a streamed clip (ClipRecipe) holds them.
namespace clip_synth {

enum class PartType { Tone, Sweep, Chord, Noise };
enum class Wave { Sine, Square, Triangle, Saw };

// Attack, decay and release are in seconds; sustain is a level from 0 to 1.
struct Envelope {
  double attack = 0.005, decay = 0, sustain = 1, release = 0.02;  // soft edges by default
};

// Which pitch fields count depends on the type: a tone uses freq, a sweep goes from freq to `to`,
// a chord uses freqs, and noise uses none of them nor the wave.
struct Part {
  PartType type = PartType::Tone;
  Wave wave = Wave::Sine;
  double freq = 0, to = 0;
  std::vector<double> freqs;
  double start = 0, duration = 0, gain = 1;
  Envelope env;
  double lowpass = 0;  // 0: none
};

struct Recipe {
  double length = 0;
  double volume = 1;
  std::vector<Part> parts;
};

}  // namespace clip_synth

namespace {

using namespace clip_synth;

constexpr double kMaxLength = 60;  // seconds; bounds the memory a recipe can ask for
// The highest frequency the sample rate can carry; a tone at or above it would fold back as a
// different pitch.
constexpr double kNyquist = AudioClip::kSampleRate / 2.0;

// Reads one recipe, failing through the context with the JSON path of the fault.
class Reader {
 public:
  // The context's path is remembered here and put back by the destructor, so the caller's context
  // is left as it was found. Paths handed to the other methods are relative to it.
  explicit Reader(LoadContext& ctx) : ctx_(ctx), base_(ctx.jsonPath) {}
  ~Reader() { ctx_.jsonPath = base_; }

  [[noreturn]] void fail(const std::string& path, const std::string& msg) {
    ctx_.jsonPath = base_ + path;
    ctx_.fail(msg);
  }

  void onlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> allowed,
                const std::string& what) {
    // Also the guard for the lookups that follow: once this has passed, the value is known to be
    // an object.
    if (!obj.is_object()) fail(path, what + " must be an object");
    for (auto& item : obj.items()) {
      const std::string& key = item.key();  // clang 14 cannot capture a structured binding
      bool ok = std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; });
      if (!ok) fail(path + "/" + key, "unknown key \"" + key + "\" in " + what);
    }
  }

  // A finite number >= 0 (> 0 when `positive`); `def` when absent.
  double number(const json& obj, const char* key, const std::string& path, double def, bool positive = false) {
    auto it = obj.find(key);
    if (it == obj.end()) return def;
    return value(*it, path + "/" + key, positive);
  }
  double required(const json& obj, const char* key, const std::string& path, const std::string& what,
                  bool positive = true) {
    // The default of 0 passed below is never used, because a missing key has already failed here.
    if (!obj.contains(key)) fail(path, what + " needs \"" + key + "\"");
    return number(obj, key, path, 0, positive);
  }
  double value(const json& j, const std::string& path, bool positive) {
    if (!j.is_number()) fail(path, "must be a number, not " + j.dump());
    double d = j.get<double>();
    // Tested before the sign, since a NaN compares false with everything and would slip through
    // the two checks below.
    if (!std::isfinite(d)) fail(path, "must be finite");
    if (d < 0) fail(path, "must not be negative");
    if (positive && d == 0) fail(path, "must be greater than 0");
    return d;
  }
  double frequency(const json& j, const std::string& path) {
    double f = value(j, path, true);
    // The limit also keeps an oscillator's step below half a period per sample, which addWave
    // relies on when it wraps the phase with a single subtraction.
    if (f >= kNyquist) fail(path, "frequency must be below " + std::to_string(static_cast<int>(kNyquist)) + " Hz");
    return f;
  }

  // The length is either given, and then no part may run past it, or taken from the part that ends
  // last: parts ending at 0.3 s and 0.5 s give a clip of 0.5 s.
  Recipe recipe(const json& j) {
    onlyKeys(j, "", {"length", "volume", "parts"}, "sound recipe");
    Recipe r;
    r.volume = number(j, "volume", "", 1);
    auto parts = j.find("parts");
    if (parts == j.end()) fail("", "sound recipe needs \"parts\"");
    if (!parts->is_array()) fail("/parts", "\"parts\" must be an array");
    // Checked before the parts are read, so an oversized list costs nothing.
    if (parts->size() > kMaxSoundParts)
      fail("/parts", "a sound has at most " + std::to_string(kMaxSoundParts) + " parts, has " + std::to_string(parts->size()));
    double end = 0;
    for (size_t i = 0; i < parts->size(); ++i) {
      r.parts.push_back(part((*parts)[i], "/parts/" + std::to_string(i)));
      end = std::max(end, r.parts.back().start + r.parts.back().duration);
    }
    if (j.contains("length")) {
      r.length = number(j, "length", "", 0);
      if (r.length == 0) fail("/length", "clip has zero length");
      for (size_t i = 0; i < r.parts.size(); ++i) {
        double partEnd = r.parts[i].start + r.parts[i].duration;
        // The slack absorbs rounding in the sum: a start of 0.1 and a duration of 0.2 add up to
        // slightly more than 0.3, and must still fit a clip of length 0.3.
        if (partEnd > r.length + 1e-9)
          fail("/parts/" + std::to_string(i), "part ends at " + std::to_string(partEnd) +
                                                  " s, after the clip's length of " + std::to_string(r.length) + " s");
      }
    } else {
      r.length = end;
      // Durations must be positive, so the end is 0 here just when the list of parts is empty.
      if (r.length == 0) fail("", "clip has zero length (no parts and no \"length\")");
    }
    if (r.length > kMaxLength) fail(j.contains("length") ? "/length" : "", "clip is longer than 60 s");
    return r;
  }

  Part part(const json& j, const std::string& path) {
    if (!j.is_object()) fail(path, "a part must be an object");
    auto t = j.find("type");
    if (t == j.end()) fail(path, "part needs \"type\"");
    static const std::map<std::string, PartType> types = {
        {"tone", PartType::Tone}, {"sweep", PartType::Sweep}, {"chord", PartType::Chord}, {"noise", PartType::Noise}};
    // The type is tested first because get<std::string>() throws on any other JSON type, which
    // would lose the path of the fault.
    auto ti = t->is_string() ? types.find(t->get<std::string>()) : types.end();
    if (ti == types.end()) fail(path + "/type", "unknown part type " + t->dump() + " (tone, sweep, chord, noise)");
    Part p;
    p.type = ti->second;
    const std::string what = t->get<std::string>() + " part";
    // Each type has its own list of keys, so a key that would have no effect, such as "wave" on
    // noise, is reported instead of silently ignored.
    switch (p.type) {
      case PartType::Tone:
        onlyKeys(j, path, {"type", "freq", "wave", "start", "duration", "gain", "envelope", "filter"}, what);
        break;
      case PartType::Sweep:
        onlyKeys(j, path, {"type", "freq", "to", "wave", "start", "duration", "gain", "envelope", "filter"}, what);
        break;
      case PartType::Chord:
        onlyKeys(j, path, {"type", "freqs", "wave", "start", "duration", "gain", "envelope", "filter"}, what);
        break;
      case PartType::Noise:
        onlyKeys(j, path, {"type", "start", "duration", "gain", "envelope", "filter"}, what);
        break;
    }
    if (p.type == PartType::Tone || p.type == PartType::Sweep) {
      // The check must come before the lookup: operator[] on a const json object has undefined
      // behaviour for a missing key.
      if (!j.contains("freq")) fail(path, what + " needs \"freq\"");
      p.freq = frequency(j["freq"], path + "/freq");
    }
    if (p.type == PartType::Sweep) {
      if (!j.contains("to")) fail(path, what + " needs \"to\"");
      p.to = frequency(j["to"], path + "/to");
    }
    if (p.type == PartType::Chord) {
      auto f = j.find("freqs");
      if (f == j.end()) fail(path, what + " needs \"freqs\"");
      if (!f->is_array() || f->empty()) fail(path + "/freqs", "\"freqs\" must be a non-empty array of frequencies");
      for (size_t i = 0; i < f->size(); ++i) p.freqs.push_back(frequency((*f)[i], path + "/freqs/" + std::to_string(i)));
    }
    if (auto w = j.find("wave"); w != j.end()) {
      static const std::map<std::string, Wave> waves = {
          {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}};
      auto wi = w->is_string() ? waves.find(w->get<std::string>()) : waves.end();
      if (wi == waves.end()) fail(path + "/wave", "unknown wave " + w->dump() + " (sine, square, triangle, saw)");
      p.wave = wi->second;
    }
    p.start = number(j, "start", path, 0);
    p.duration = required(j, "duration", path, what);
    p.gain = number(j, "gain", path, 1);
    if (auto e = j.find("envelope"); e != j.end()) {
      std::string ep = path + "/envelope";
      onlyKeys(*e, ep, {"attack", "decay", "sustain", "release"}, "envelope");
      // The part's own defaults are passed in, so an envelope that names just "release" keeps the
      // soft 0.005 s attack.
      p.env.attack = number(*e, "attack", ep, p.env.attack);
      p.env.decay = number(*e, "decay", ep, p.env.decay);
      p.env.sustain = number(*e, "sustain", ep, p.env.sustain);
      p.env.release = number(*e, "release", ep, p.env.release);
      if (p.env.sustain > 1) fail(ep + "/sustain", "sustain is a level from 0 to 1");
    }
    if (auto f = j.find("filter"); f != j.end()) {
      std::string fp = path + "/filter";
      onlyKeys(*f, fp, {"lowpass"}, "filter");
      if (!f->contains("lowpass")) fail(fp, "filter needs \"lowpass\"");
      // Zero is refused because a lowpass of 0 means no filter in Part.
      p.lowpass = number(*f, "lowpass", fp, 0, true);
    }
    return p;
  }

 private:
  LoadContext& ctx_;
  std::string base_;
};

// One period of a sine, read with linear interpolation: far cheaper than std::sin per sample.
constexpr int kTable = 2048;
// Two guard entries: a phase just under 1 may round up to 1.0f and read index kTable + 1.
const std::array<float, kTable + 2>& sineTable() {
  // Built at the first call; C++ guards the initialisation of a local static, so the first caller
  // may be on any thread.
  static const auto table = [] {
    std::array<float, kTable + 2> t{};
    for (int i = 0; i < kTable + 2; ++i) t[i] = static_cast<float>(std::sin(2 * std::numbers::pi * i / kTable));
    return t;
  }();
  return table;
}

// Adds `weight` times the wave to buf, from the oscillator's phase and step, its step
// multiplied by `glide` every sample (1: steady); the oscillator is left where it ends.
template <class Shape>
void addWave(Shape shape, float* buf, size_t n, double& phase, double& inc, double glide, float weight) {
  // The phase counts periods and stays in [0, 1). Steps are below 0.5, so one subtraction is
  // enough to wrap it. Phase and step are references, so the next block goes on without a jump in
  // the wave.
  for (size_t i = 0; i < n; ++i) {
    buf[i] += weight * shape(static_cast<float>(phase));
    phase += inc;
    if (phase >= 1) phase -= 1;
    inc *= glide;
  }
}

// The wave is chosen once per call, outside the sample loop, so each shape gets a loop of its own
// with no branch on the type inside.
void addWave(Wave w, float* buf, size_t n, double& phase, double& inc, double glide, float weight) {
  switch (w) {
    case Wave::Sine: {
      const float* t = sineTable().data();
      return addWave([t](float ph) {
        // A phase of 0.1 gives x = 204.8: entry 204 plus 0.8 of the way to entry 205.
        float x = ph * kTable;
        int i = static_cast<int>(x);
        return t[i] + (t[i + 1] - t[i]) * (x - static_cast<float>(i));
      }, buf, n, phase, inc, glide, weight);
    }
    case Wave::Square: return addWave([](float ph) { return ph < 0.5f ? 1.0f : -1.0f; }, buf, n, phase, inc, glide, weight);
    // Starts at its peak: phase 0 gives 1, 0.25 gives 0, 0.5 gives -1, and then it climbs back.
    case Wave::Triangle: return addWave([](float ph) { return 4 * std::fabs(ph - 0.5f) - 1; }, buf, n, phase, inc, glide, weight);
    case Wave::Saw: return addWave([](float ph) { return 2 * ph - 1; }, buf, n, phase, inc, glide, weight);
  }
}

}  // namespace

namespace clip_synth {

// A part placed in its clip, with what its synthesis needs worked out once.
struct PlacedPart {
  Part part;
  size_t s0 = 0, n = 0;     // its first sample in the clip and its length in samples
  // For example, 200 Hz to 800 Hz over 1000 samples gives 4^(1/1000), about 1.00139; after 500
  // samples the pitch is 400 Hz, an octave from either end.
  double glide = 1;         // per-sample step factor of a sweep
  float weight = 1;         // each oscillator's share (a chord's notes)
  float lowpass = 0;        // the one-pole filter's coefficient; 0: none
  size_t a = 0, d = 0, r = 0;  // envelope: attack ends, decay ends, release length
  size_t osc = 0, oscCount = 0;  // its oscillators in the stream's list
  uint32_t seed = 0;        // noise
};

}  // namespace clip_synth

// Not changed once Place has returned it, so streams share it through a pointer to const; whatever
// moves during playback lives in the ClipStream.
struct ClipRecipe {
  using PlacedPart = clip_synth::PlacedPart;
  size_t frames = 0;
  float volume = 1;
  std::vector<PlacedPart> parts;
  size_t oscillators = 0;
  // Steps are in periods per sample. Those of one part lie side by side, from its osc for oscCount
  // entries.
  std::vector<double> startIncs;  // every oscillator's first step
};

// Where one part has got to: its next sample, its filter's two passes, its noise.
struct ClipStream::PartState {
  // Counted from the part's own start, not the clip's.
  size_t i = 0;
  float y1 = 0, y2 = 0;
  uint32_t x = 0;
};

namespace {

// Samples made at a time; block_ and scratch_ have this size, so no block may be longer.
constexpr size_t kBlock = 1024;

// Converts seconds to samples and frequencies to steps. The noise seed comes from the clip's name,
// so the clip sounds the same each time within a run; std::hash promises no more than that.
std::shared_ptr<const ClipRecipe> Place(const Recipe& r, const std::string& name) {
  auto c = std::make_shared<ClipRecipe>();
  const double sr = AudioClip::kSampleRate;
  c->frames = static_cast<size_t>(std::llround(r.length * sr));
  c->volume = static_cast<float>(r.volume);
  const uint32_t seed = static_cast<uint32_t>(std::hash<std::string>{}(name));
  for (size_t k = 0; k < r.parts.size(); ++k) {
    const Part& p = r.parts[k];
    PlacedPart pp;
    pp.part = p;
    pp.s0 = static_cast<size_t>(std::llround(p.start * sr));
    // Cuts the part at the clip's end: in a clip of 1000 frames, a part at 900 lasting 200 keeps
    // 100. The inner min stops the unsigned subtraction from wrapping when rounding puts the start
    // past the end.
    pp.n = std::min(static_cast<size_t>(std::llround(p.duration * sr)), c->frames - std::min(pp.s0, c->frames));
    // A duration that rounds to no samples ends here too, so the code below can count on n being
    // at least 1.
    if (pp.n == 0) continue;  // starts at the clip's end: adds nothing
    // Uses the part's index in the recipe, so two noise parts of one clip differ and a skipped
    // part does not change the noise of the others.
    pp.seed = seed + static_cast<uint32_t>(k) * 7919u;
    // Exponential glide: equal musical steps per unit of time.
    if (p.type == PartType::Sweep) pp.glide = std::pow(p.to / p.freq, 1.0 / std::max<double>(static_cast<double>(pp.n), 1));
    // Notes of different pitch add up in power rather than in amplitude, so four notes get 0.5
    // each and the chord is about as loud as a single tone.
    if (p.type == PartType::Chord) pp.weight = 1.0f / std::sqrt(static_cast<float>(p.freqs.size()));
    if (p.lowpass > 0)
      pp.lowpass = static_cast<float>(1 - std::exp(-2 * std::numbers::pi * std::min(p.lowpass, kNyquist) / sr));
    // Clamping keeps a <= d <= n and r <= n, which applyEnvelope needs for its unsigned
    // differences. With n = 1000, an attack of 300 samples and a decay of 900, d is 1000 and the
    // sustain level is not held at all.
    pp.a = std::min(pp.n, static_cast<size_t>(p.env.attack * sr));
    pp.d = std::min(pp.n, pp.a + static_cast<size_t>(p.env.decay * sr));
    pp.r = std::min(pp.n, static_cast<size_t>(p.env.release * sr));
    // Taken before this part's steps are appended, so that the count below is the difference.
    pp.osc = c->oscillators;
    if (p.type == PartType::Chord)
      for (double f : p.freqs) c->startIncs.push_back(f / sr);
    else if (p.type != PartType::Noise)
      c->startIncs.push_back(p.freq / sr);
    pp.oscCount = c->startIncs.size() - pp.osc;
    c->oscillators = c->startIncs.size();
    c->parts.push_back(std::move(pp));
  }
  return c;
}

// Attack to full, decay to the sustain level, and a release that ends with the part, for the
// part's samples [i, i + n); in simple loops per segment, which the compiler vectorises.
void applyEnvelope(const PlacedPart& p, float* buf, size_t i, size_t n) {
  const size_t end = i + n;
  const float sustain = static_cast<float>(p.part.env.sustain);
  // Limits a segment's bounds to this block: for samples 1024 to 2048 and an attack ending at
  // 1500, the attack loop runs from 1024 to 1500. An empty segment runs no loop, so a length of 0
  // is never divided by.
  auto from = [&](size_t k) { return std::clamp(k, i, end); };
  for (size_t k = from(0); k < from(p.a); ++k) buf[k - i] *= static_cast<float>(k) / static_cast<float>(p.a);
  for (size_t k = from(p.a); k < from(p.d); ++k)
    buf[k - i] *= 1 - (1 - sustain) * static_cast<float>(k - p.a) / static_cast<float>(p.d - p.a);
  for (size_t k = from(p.d); k < end; ++k) buf[k - i] *= sustain;
  // Multiplies on top of the segments above, so a release may overlap the attack or decay. It
  // starts at factor 1 and the part's last sample gets 1/r.
  for (size_t k = from(p.n - p.r); k < end; ++k) buf[k - i] *= static_cast<float>(p.n - k) / static_cast<float>(p.r);
}

}  // namespace

ClipStream::ClipStream(std::shared_ptr<const ClipRecipe> recipe) : block_(kBlock), scratch_(kBlock) {
  Bind(std::move(recipe));
}

// Lets a stream move to another recipe while keeping its buffers. The recipe must not be null, and
// the lists must be resized before restart(), which writes to each of them by the recipe's
// indexes.
void ClipStream::Bind(std::shared_ptr<const ClipRecipe> recipe) {
  recipe_ = std::move(recipe);
  parts_.resize(recipe_->parts.size());
  phases_.resize(recipe_->oscillators);
  incs_.resize(recipe_->oscillators);
  restart();
}

// Defined here, where PartState is a complete type, as destroying the vector of them requires.
ClipStream::~ClipStream() = default;

size_t ClipStream::frames() const { return recipe_->frames; }

void ClipStream::restart() {
  for (size_t k = 0; k < parts_.size(); ++k) {
    const uint32_t seed = recipe_->parts[k].seed;
    // Xorshift never leaves 0, so a zero seed would give a constant instead of noise; another
    // start value replaces it.
    parts_[k] = {0, 0, 0, seed ? seed : 0x9e3779b9u};  // xorshift: the same noise on every start
  }
  std::fill(phases_.begin(), phases_.end(), 0.0);
  // Sweeps change their steps as they play, so the steps must be reset along with the phases.
  std::copy(recipe_->startIncs.begin(), recipe_->startIncs.end(), incs_.begin());
  // An empty window at 0, which makes the next At() synthesise the first block.
  begin_ = end_ = 0;
  before_ = 0;
}

// The next block: every part sounding in it, in the recipe's order, each made as a whole
// part would be (its wave, two filter passes, its envelope) and added at its gain.
void ClipStream::next() {
  // Saved before the block is overwritten, so At() can still answer for the sample just before the
  // new block.
  before_ = end_ > begin_ ? block_[end_ - begin_ - 1] : 0.0f;
  begin_ = end_;
  // At() calls this for an index inside the clip, so begin_ is below frames here and the count is
  // at least 1.
  const size_t count = std::min(kBlock, recipe_->frames - begin_);
  end_ = begin_ + count;
  std::fill(block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(count), 0.0f);
  for (size_t k = 0; k < recipe_->parts.size(); ++k) {
    const PlacedPart& p = recipe_->parts[k];
    if (p.s0 >= end_ || p.s0 + p.n <= begin_) continue;
    PartState& st = parts_[k];
    // The overlap of part and block. For the block 1024 to 2048 and a part at 1500 lasting 200, lo
    // is 1500 and n is 200, and the result is added at offset 476 of the block.
    const size_t lo = std::max(begin_, p.s0), n = std::min(end_, p.s0 + p.n) - lo;
    float* buf = scratch_.data();
    std::fill(buf, buf + n, 0.0f);
    if (p.part.type == PartType::Noise) {
      uint32_t x = st.x;
      for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Maps the 32-bit value to the range -1 to 1.
        buf[i] = static_cast<float>(x) / 2147483648.0f - 1.0f;
      }
      st.x = x;
    } else {
      for (size_t o = p.osc; o < p.osc + p.oscCount; ++o) addWave(p.part.wave, buf, n, phases_[o], incs_[o], p.glide, p.weight);
    }
    if (p.lowpass > 0) {
      // Two one-pole passes: a gentle 12 dB per octave roll-off.
      const float a = p.lowpass;
      // The filter's state is carried from block to block; starting again from 0 would be heard as
      // a click at each boundary.
      float y = st.y1;
      for (size_t i = 0; i < n; ++i) buf[i] = y += a * (buf[i] - y);
      st.y1 = y;
      y = st.y2;
      for (size_t i = 0; i < n; ++i) buf[i] = y += a * (buf[i] - y);
      st.y2 = y;
    }
    // Blocks are made in order, so st.i equals lo - p.s0 here; it may advance only after the
    // envelope has used it.
    applyEnvelope(p, buf, st.i, n);
    st.i += n;
    const float gain = static_cast<float>(p.part.gain);
    float* out = block_.data() + (lo - begin_);
    for (size_t i = 0; i < n; ++i) out[i] += gain * buf[i];
  }
  const float vol = recipe_->volume;
  // Applied to the sum of the parts, so a higher volume drives SoftClip harder instead of scaling
  // its result.
  for (size_t i = 0; i < count; ++i) block_[i] = SoftClip(block_[i] * vol);
}

// Meant for reading forwards: a call within the current block is a plain lookup. Going back
// further than one sample before the block restarts and makes everything again from the clip's
// beginning. It changes the stream, so readers must not share one without a lock. Past the end it
// returns silence.
float ClipStream::At(size_t i) {
  if (i >= recipe_->frames) return 0;
  // Must come before the restart below, or a reader stepping back one sample across a block
  // boundary would pay for the whole clip so far.
  if (begin_ > 0 && i + 1 == begin_) return before_;
  if (i < begin_) restart();
  while (i >= end_) next();
  return block_[i - begin_];
}

namespace {

struct LoadedClips {
  std::map<std::string, std::shared_ptr<const AudioClip>> byName;
  bool synthesis = true;
};
LoadedClips& loadedClips() { return EngineContext::Current().shared<LoadedClips>(); }
std::map<std::string, std::shared_ptr<const AudioClip>>& clips() { return loadedClips().byName; }

// The comma expression turns the registration into an initialiser, so it runs during static
// initialisation without anyone calling it.
const bool registered = (ContentLibrary::RegisterAssetKind(
                             "sounds", [](const std::string& name, const json& recipe, LoadContext& ctx) {
                               AudioClipLibrary::Add(name, recipe, ctx);
                             }),
                         true);

}  // namespace

namespace AudioClipLibrary {

namespace {
bool& synthesis() { return loadedClips().synthesis; }
}  // namespace

std::shared_ptr<const AudioClip> Find(const std::string& name) {
  auto it = clips().find(name);
  return it == clips().end() ? nullptr : it->second;
}

// The recipe is checked before the map is touched, so a faulty one leaves the library as it was. A
// name already present is replaced; holders of the earlier clip's pointer keep that clip.
std::shared_ptr<const AudioClip> Add(const std::string& name, const json& recipe, LoadContext& ctx) {
  Recipe r = Reader(ctx).recipe(recipe);
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  // The same rounding as in Place, so that the clip and its recipe agree on the number of frames.
  clip->frames = static_cast<size_t>(std::llround(r.length * AudioClip::kSampleRate));
  // With synthesis off the recipe has still been checked and the clip has its name and length, but
  // no samples and no stream.
  if (!synthesis()) {
    clips()[name] = clip;
    return clip;
  }
  auto placed = Place(r, name);
  ClipStream stream(placed);
  if (r.length > AudioClip::kStreamedAbove) {
    // Keeps the recipe and the first sample alone; the local stream is dropped, and each player
    // makes its own from the recipe.
    clip->stream = placed;
    clip->first = stream.At(0);
  } else {
    clip->samples.resize(clip->frames);
    for (size_t i = 0; i < clip->frames; ++i) clip->samples[i] = stream.At(i);
  }
  clips()[name] = clip;
  return clip;
}

// In order of name, as the map keeps them.
std::vector<std::shared_ptr<const AudioClip>> All() {
  std::vector<std::shared_ptr<const AudioClip>> out;
  for (auto& [_, c] : clips()) out.push_back(c);
  return out;
}

// Forgets the names but leaves the synthesis switch as it is; a clip lives on while something
// still points to it.
void Clear() { clips().clear(); }

// Affects clips added from now on; those already loaded stay as they are.
void SetSynthesis(bool on) { synthesis() = on; }

}  // namespace AudioClipLibrary

json FieldTraits<AudioClipRef>::dump(const AudioClipRef& v) { return v.clip ? json(v.clip->name) : json(nullptr); }
void FieldTraits<AudioClipRef>::dumpTo(const AudioClipRef& v, json& out) { out = dump(v); }

// A clip is stored by name, with null for none. The name is looked up at once, so the sounds must
// be loaded before the content that refers to them.
void FieldTraits<AudioClipRef>::load(const json& j, AudioClipRef& v, LoadContext& ctx) {
  if (j.is_null()) {
    v.clip.reset();
    return;
  }
  if (!j.is_string()) detail::wrongType(ctx, "a sound clip name", j);
  auto clip = AudioClipLibrary::Find(j.get<std::string>());
  if (!clip) ctx.fail("unknown sound clip \"" + j.get<std::string>() + "\"");
  v.clip = std::move(clip);
}

}  // namespace pf
