/*
 * Gathers records from the trace sink, the log and object activation changes, and sends them all
 * through Write. Write updates the list of boards, asks Wants whether anyone is listening, then
 * stamps the record, orders its keys and passes it to the file, the kept lines and the observers.
 * Attach installs callbacks that point at this writer, so Detach has to run before the writer
 * dies. One recursive mutex covers writing, flushing, closing and the observer list, because these
 * methods call one another while holding it.
 */
#include "app/trace_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/state_dump.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/trace.hpp"

namespace pf::app {
namespace {

// The writer attached on this line of games (see EngineContext::shared).
struct AttachedWriter {
  TraceWriter* writer = nullptr;
};
// Returns a reference, so the same call reads the slot and assigns it.
TraceWriter*& attachedWriter() { return EngineContext::Current().shared<AttachedWriter>().writer; }

// The record's own keys in the order a reader expects them; other keys follow sorted.
const std::map<std::string, std::vector<std::string>>& keyOrders() {
  static const std::map<std::string, std::vector<std::string>> orders = {
      {"analytics", {"channel", "name", "params"}},
      {"store", {"key", "value"}},
      {"active", {"path", "active"}},
      {"sound", {"cue"}},
      {"log", {"level", "text"}},
      {"board", {"action", "level", "y"}},
      {"hazard", {"event", "tag", "path", "with"}},
      {"camera", {"event", "targetY", "y"}},
      {"ads", {"action"}},
      {"toast", {"text"}},
      {"state", {"currentLevelNumber", "levelCoinsGained", "levelSpawnLocation", "timeScale", "camera",
                 "store", "panels", "balls", "boards", "components", "objects"}},
      {"end", {"reason"}},
  };
  return orders;
}

// Precision 7 in general format rounds 1234567.8 to 1234568 and turns 12345678 into 1.234568e+07,
// which is still valid JSON. NaN and infinities have no JSON form, hence null.
void appendNumber(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) d = 0;  // no "-0"
  std::array<char, 32> buf{};
  // Seven significant digits hold every float the game computes and hide the noise of
  // float-to-double conversion (-38.4f prints as -38.4).
#ifdef __EMSCRIPTEN__
  // The browser's C++ library has no floating-point to_chars; %.7g is what it specifies.
  std::string s(buf.data(), static_cast<size_t>(std::snprintf(buf.data(), buf.size(), "%.7g", d)));
#else
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::general, 7);
  std::string s(buf.data(), r.ptr);
#endif
  if (s == "-0") s = "0";
  out += s;
}

// A template because ordered_json and json are distinct types. Containers are walked by hand only
// so that fractions nested inside them reach appendNumber; integers, booleans and null use the
// library's own dump.
template <class J>
void appendAny(std::string& out, const J& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        // Dumping the key as a JSON string quotes and escapes it. The replace handler substitutes
        // invalid UTF-8, where the default one would throw.
        out += J(it.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ':';
        appendAny(out, it.value());
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (auto& e : v) {
        if (!first) out += ',';
        first = false;
        appendAny(out, e);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::number_float: appendNumber(out, v.template get<double>()); return;
    case nlohmann::json::value_t::string:
      out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return;
    default: out += v.dump(); return;
  }
}

}  // namespace

void AppendJson(std::string& out, const nlohmann::ordered_json& v) { appendAny(out, v); }
void AppendJson(std::string& out, const nlohmann::json& v) { appendAny(out, v); }

std::string TraceWriter::Format(const Record& record) {
  std::string out;
  AppendJson(out, record);
  return out;
}

// Detaching first matters: the installed sinks capture this and must be gone before the members
// are destroyed.
TraceWriter::~TraceWriter() {
  Detach();
  Flush();
}

bool TraceWriter::OpenFile(const std::string& path, std::string& error) {
  // Binary mode keeps each line end a single '\n' on every platform, so traces compare byte for
  // byte.
  file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!file_) {
    error = "cannot write the trace file '" + path + "'";
    return false;
  }
  hasFile_ = true;
  path_ = path;
  return true;
}

bool TraceWriter::CloseFile(std::string& error) {
  std::lock_guard lock(mu_);
  if (!hasFile_) return true;
  file_.flush();
  file_.close();
  hasFile_ = false;
  // Tested after close, since closing can itself fail to write buffered data. The stream's error
  // state also persists from earlier failed writes, so those are reported here too.
  if (file_.fail()) {
    error = "could not write all of the trace file '" + path_ + "' (disk full?)";
    return false;
  }
  return true;
}

void TraceWriter::Attach() {
  if (attached_) return;
  attached_ = true;
  attachedWriter() = this;
  Trace::SetSink([this](const std::string& type, nlohmann::json fields) { Write(type, std::move(fields)); },
                 [this](std::string_view type) { return Wants(type); });
  logSink_ = Log::AddSink([this](LogLevel level, const std::string& text) {
    Write("log", {{"level", LogLevelName(level)}, {"text", text}});
  });
  // This callback captures nothing and finds its writer through the shared slot. Wants is asked
  // before IsTrackedPanel, which may have to scan the game manager's fields.
  GameObject::onActiveChanged = [](GameObject* obj) {
    if (TraceWriter* w = attachedWriter(); w && w->Wants("active") && IsTrackedPanel(obj))
      w->Write("active", {{"path", obj->path()}, {"active", obj->activeSelf()}});
  };
}

void TraceWriter::Detach() {
  if (!attached_) return;
  attached_ = false;
  Trace::SetSink({});
  Log::RemoveSink(logSink_);
  // If another writer has taken the slot since, the slot and the activation callback are left to
  // it.
  if (attachedWriter() == this) {
    attachedWriter() = nullptr;
    GameObject::onActiveChanged = nullptr;
  }
}

void TraceWriter::track(const std::string& type, const nlohmann::json& fields) {
  if (type == "board" && fields.contains("action")) {
    Board b{fields.value("level", nlohmann::json()), fields.value("y", nlohmann::json())};
    if (fields["action"] == "create") {
      boards_.push_back(b);
    } else if (fields["action"] == "destroy") {
      // Removes only the first match; a destroy record without y matches on level alone. With
      // boards (3, 0) and (3, -20), destroying level 3 at y -20 removes the second, and without y
      // the first.
      for (auto it = boards_.begin(); it != boards_.end(); ++it)
        if (it->level == b.level && (b.y.is_null() || it->y == b.y)) {
          boards_.erase(it);
          break;
        }
    }
  }
}

void TraceWriter::Write(const std::string& type, nlohmann::json fields) {
  std::lock_guard lock(mu_);
  if (writing_) return;  // a log line written while writing a record would loop
  writing_ = true;
  // Anything but an object is wrapped as {"value": ...}, because the key handling below needs an
  // object.
  if (!fields.is_object()) fields = nlohmann::json{{"value", std::move(fields)}};
  // Runs before the Wants test, so boards() stays right even when no one hears board records. The
  // count below likewise includes records that are never built.
  track(type, fields);
  ++count_;
  if (!Wants(type)) {
    writing_ = false;
    return;
  }
  Record rec;
  rec["t"] = Time::unscaledTimeD.get();
  rec["gt"] = Time::timeD.get();
  rec["frame"] = Time::frameCount.get();
  rec["type"] = type;
  auto orders = keyOrders().find(type);
  if (orders != keyOrders().end())
    for (auto& k : orders->second)
      if (auto it = fields.find(k); it != fields.end()) {
        rec[k] = Record(*it);
        // Erased once copied, so the loop below adds only the leftovers, which json iterates in
        // sorted key order.
        fields.erase(it);
      }
  for (auto& [k, v] : fields.items())
    if (k != "t" && k != "gt" && k != "frame" && k != "type") rec[k] = Record(v);
  if (hasFile_ || keepLines_) {
    std::string line = Format(rec);
    if (hasFile_) file_ << line << '\n';
    if (keepLines_) lines_.push_back(std::move(line));
  }
  // Cleared before the observers run, so an observer may itself cause a record. That one is
  // written and delivered in full before the remaining observers hear the current one.
  writing_ = false;
  // By id, so that an observer may unsubscribe itself or others; one added now hears the next
  // record. Each is called through a copy, which stays alive while it unsubscribes.
  const int end = nextObserver_;
  for (auto it = observers_.begin(); it != observers_.end() && it->first < end;) {
    const int id = it->first;
    if (hears(it->second, type)) {
      Observer fn = it->second.fn;
      fn(rec);
    }
    // Searching by id works even if the current entry was just erased. With observers 1, 2 and 3,
    // if 1 removes itself and 2, the search for an id above 1 lands on 3.
    it = observers_.upper_bound(id);
  }
}

bool TraceWriter::hears(const Observing& o, std::string_view type) {
  return o.types.empty() || std::find(o.types.begin(), o.types.end(), type) != o.types.end();
}

// A file or kept lines take every type; the observers' type lists matter only without them.
bool TraceWriter::Wants(std::string_view type) {
  std::lock_guard lock(mu_);
  if (hasFile_ || keepLines_) return true;
  for (const auto& [id, o] : observers_)
    if (hears(o, type)) return true;
  return false;
}

void TraceWriter::Flush() {
  std::lock_guard lock(mu_);
  if (hasFile_) file_.flush();
}

int TraceWriter::Observe(Observer observer, std::vector<std::string> types) {
  std::lock_guard lock(mu_);
  // Ids only rise and are not reused after Unobserve; the delivery loop in Write relies on this to
  // tell new observers from old.
  int id = nextObserver_++;
  observers_.emplace(id, Observing{std::move(observer), std::move(types)});
  return id;
}

void TraceWriter::Unobserve(int id) {
  std::lock_guard lock(mu_);
  observers_.erase(id);
}

}  // namespace pf::app
