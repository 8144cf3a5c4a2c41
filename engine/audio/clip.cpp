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

namespace {

constexpr double kMaxLength = 60;  // seconds; bounds the memory a recipe can ask for
constexpr double kNyquist = AudioClip::kSampleRate / 2.0;

enum class PartType { Tone, Sweep, Chord, Noise };
enum class Wave { Sine, Square, Triangle, Saw };

struct Envelope {
  double attack = 0.005, decay = 0, sustain = 1, release = 0.02;  // soft edges by default
};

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

// Reads one recipe, failing through the context with the JSON path of the fault.
class Reader {
 public:
  explicit Reader(LoadContext& ctx) : ctx_(ctx), base_(ctx.jsonPath) {}
  ~Reader() { ctx_.jsonPath = base_; }

  [[noreturn]] void fail(const std::string& path, const std::string& msg) {
    ctx_.jsonPath = base_ + path;
    ctx_.fail(msg);
  }

  void onlyKeys(const json& obj, const std::string& path, std::initializer_list<const char*> allowed,
                const std::string& what) {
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
    if (!obj.contains(key)) fail(path, what + " needs \"" + key + "\"");
    return number(obj, key, path, 0, positive);
  }
  double value(const json& j, const std::string& path, bool positive) {
    if (!j.is_number()) fail(path, "must be a number, not " + j.dump());
    double d = j.get<double>();
    if (!std::isfinite(d)) fail(path, "must be finite");
    if (d < 0) fail(path, "must not be negative");
    if (positive && d == 0) fail(path, "must be greater than 0");
    return d;
  }
  double frequency(const json& j, const std::string& path) {
    double f = value(j, path, true);
    if (f >= kNyquist) fail(path, "frequency must be below " + std::to_string(static_cast<int>(kNyquist)) + " Hz");
    return f;
  }

  Recipe recipe(const json& j) {
    onlyKeys(j, "", {"length", "volume", "parts"}, "sound recipe");
    Recipe r;
    r.volume = number(j, "volume", "", 1);
    auto parts = j.find("parts");
    if (parts == j.end()) fail("", "sound recipe needs \"parts\"");
    if (!parts->is_array()) fail("/parts", "\"parts\" must be an array");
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
        if (partEnd > r.length + 1e-9)
          fail("/parts/" + std::to_string(i), "part ends at " + std::to_string(partEnd) +
                                                  " s, after the clip's length of " + std::to_string(r.length) + " s");
      }
    } else {
      r.length = end;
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
    auto ti = t->is_string() ? types.find(t->get<std::string>()) : types.end();
    if (ti == types.end()) fail(path + "/type", "unknown part type " + t->dump() + " (tone, sweep, chord, noise)");
    Part p;
    p.type = ti->second;
    const std::string what = t->get<std::string>() + " part";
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
  static const auto table = [] {
    std::array<float, kTable + 2> t{};
    for (int i = 0; i < kTable + 2; ++i) t[i] = static_cast<float>(std::sin(2 * std::numbers::pi * i / kTable));
    return t;
  }();
  return table;
}

// Adds `weight` times the wave to buf, its frequency starting at `freq` and multiplied by
// `glide` every sample (1: steady).
template <class Shape>
void addWave(Shape shape, float* buf, size_t n, double freq, double glide, float weight) {
  double phase = 0, inc = freq / AudioClip::kSampleRate;
  for (size_t i = 0; i < n; ++i) {
    buf[i] += weight * shape(static_cast<float>(phase));
    phase += inc;
    if (phase >= 1) phase -= 1;
    inc *= glide;
  }
}

void addWave(Wave w, float* buf, size_t n, double freq, double glide, float weight) {
  switch (w) {
    case Wave::Sine: {
      const float* t = sineTable().data();
      return addWave([t](float ph) {
        float x = ph * kTable;
        int i = static_cast<int>(x);
        return t[i] + (t[i + 1] - t[i]) * (x - static_cast<float>(i));
      }, buf, n, freq, glide, weight);
    }
    case Wave::Square: return addWave([](float ph) { return ph < 0.5f ? 1.0f : -1.0f; }, buf, n, freq, glide, weight);
    case Wave::Triangle: return addWave([](float ph) { return 4 * std::fabs(ph - 0.5f) - 1; }, buf, n, freq, glide, weight);
    case Wave::Saw: return addWave([](float ph) { return 2 * ph - 1; }, buf, n, freq, glide, weight);
  }
}

// Attack to full, decay to the sustain level, and a release that ends with the part; in
// simple loops per segment, which the compiler vectorises.
void applyEnvelope(const Envelope& e, float* buf, size_t n) {
  const double sr = AudioClip::kSampleRate;
  const size_t a = std::min(n, static_cast<size_t>(e.attack * sr));
  const size_t d = std::min(n, a + static_cast<size_t>(e.decay * sr));
  const float sustain = static_cast<float>(e.sustain);
  for (size_t i = 0; i < a; ++i) buf[i] *= static_cast<float>(i) / static_cast<float>(a);
  for (size_t i = a; i < d; ++i) buf[i] *= 1 - (1 - sustain) * static_cast<float>(i - a) / static_cast<float>(d - a);
  for (size_t i = d; i < n; ++i) buf[i] *= sustain;
  const size_t r = std::min(n, static_cast<size_t>(e.release * sr));
  for (size_t i = n - r; i < n; ++i) buf[i] *= static_cast<float>(n - i) / static_cast<float>(r);
}

void synthesisePart(const Part& p, uint32_t seed, std::vector<float>& out) {
  const double sr = AudioClip::kSampleRate;
  const size_t s0 = static_cast<size_t>(std::llround(p.start * sr));
  const size_t n = std::min(static_cast<size_t>(std::llround(p.duration * sr)), out.size() - std::min(s0, out.size()));
  std::vector<float> buf(n);
  switch (p.type) {
    case PartType::Tone:
      addWave(p.wave, buf.data(), n, p.freq, 1.0, 1.0f);
      break;
    case PartType::Sweep:
      // Exponential glide: equal musical steps per unit of time.
      addWave(p.wave, buf.data(), n, p.freq, std::pow(p.to / p.freq, 1.0 / std::max<double>(static_cast<double>(n), 1)), 1.0f);
      break;
    case PartType::Chord: {
      const float norm = 1.0f / std::sqrt(static_cast<float>(p.freqs.size()));
      for (double f : p.freqs) addWave(p.wave, buf.data(), n, f, 1.0, norm);
      break;
    }
    case PartType::Noise: {
      uint32_t x = seed ? seed : 0x9e3779b9u;  // xorshift: the same noise on every start
      for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        buf[i] = static_cast<float>(x) / 2147483648.0f - 1.0f;
      }
      break;
    }
  }
  if (p.lowpass > 0) {
    // Two one-pole passes: a gentle 12 dB per octave roll-off.
    const float a = static_cast<float>(1 - std::exp(-2 * std::numbers::pi * std::min(p.lowpass, kNyquist) / sr));
    for (int pass = 0; pass < 2; ++pass) {
      float y = 0;
      for (float& s : buf) s = y += a * (s - y);
    }
  }
  applyEnvelope(p.env, buf.data(), n);
  const float gain = static_cast<float>(p.gain);
  for (size_t i = 0; i < n; ++i) out[s0 + i] += gain * buf[i];
}

struct LoadedClips {
  std::map<std::string, std::shared_ptr<const AudioClip>> byName;
  bool synthesis = true;
};
LoadedClips& loadedClips() { return EngineContext::Current().shared<LoadedClips>(); }
std::map<std::string, std::shared_ptr<const AudioClip>>& clips() { return loadedClips().byName; }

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

std::shared_ptr<const AudioClip> Add(const std::string& name, const json& recipe, LoadContext& ctx) {
  Recipe r = Reader(ctx).recipe(recipe);
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->frames = static_cast<size_t>(std::llround(r.length * AudioClip::kSampleRate));
  if (!synthesis()) {
    clips()[name] = clip;
    return clip;
  }
  clip->samples.assign(clip->frames, 0.0f);
  uint32_t seed = static_cast<uint32_t>(std::hash<std::string>{}(name));
  for (size_t i = 0; i < r.parts.size(); ++i) synthesisePart(r.parts[i], seed + static_cast<uint32_t>(i) * 7919u, clip->samples);
  const float vol = static_cast<float>(r.volume);
  for (float& s : clip->samples) s = SoftClip(s * vol);
  clips()[name] = clip;
  return clip;
}

std::vector<std::shared_ptr<const AudioClip>> All() {
  std::vector<std::shared_ptr<const AudioClip>> out;
  for (auto& [_, c] : clips()) out.push_back(c);
  return out;
}

void Clear() { clips().clear(); }

void SetSynthesis(bool on) { synthesis() = on; }

}  // namespace AudioClipLibrary

json FieldTraits<AudioClipRef>::dump(const AudioClipRef& v) { return v.clip ? json(v.clip->name) : json(nullptr); }
void FieldTraits<AudioClipRef>::dumpTo(const AudioClipRef& v, json& out) { out = dump(v); }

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
