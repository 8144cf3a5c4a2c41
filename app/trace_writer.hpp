#pragma once
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pf::app {

// The headless trace: every record the game writes through pf::Trace, every log line and
// every change of a tracked panel, stamped with the run's time and frame and written as one
// JSON line. Also keeps the boards in play for state dumps.
class TraceWriter {
 public:
  using Record = nlohmann::ordered_json;  // "t", "gt", "frame", "type", then the record's keys
  using Observer = std::function<void(const Record&)>;

  TraceWriter() = default;
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Truncates or creates the file; false with a message when it cannot be written.
  bool OpenFile(const std::string& path, std::string& error);
  // Flushes and closes the file; false (with `error`) when any of it could not be written
  // (a full disk), so that the run does not end as a success with a cut trace.
  bool CloseFile(std::string& error);
  // Becomes the sink of pf::Trace, of the log and of object activation changes.
  void Attach();
  void Detach();

  void Write(const std::string& type, nlohmann::json fields);
  void Flush();

  // Keeps every line in memory (tests).
  void KeepLines(bool on) { keepLines_ = on; }
  const std::vector<std::string>& lines() const { return lines_; }
  uint64_t count() const { return count_; }

  // `types`: the record types the observer hears (none: every record). Records that no one
  // hears, with no file and no kept lines, are not built at all.
  int Observe(Observer observer, std::vector<std::string> types = {});
  void Unobserve(int id);
  // Whether a record of `type` goes anywhere (the file, the kept lines or an observer).
  bool Wants(std::string_view type);

  struct Board {
    nlohmann::json level, y;
  };
  // Boards created and not yet destroyed, in creation order.
  const std::vector<Board>& boards() const { return boards_; }

  // The JSON line of a stamped record: numbers printed the same way on every run.
  static std::string Format(const Record& record);

 private:
  void track(const std::string& type, const nlohmann::json& fields);
  std::recursive_mutex mu_;
  std::ofstream file_;
  std::string path_;
  bool hasFile_ = false, keepLines_ = false, attached_ = false, writing_ = false;
  std::vector<std::string> lines_;
  uint64_t count_ = 0;
  struct Observing {
    Observer fn;
    std::vector<std::string> types;
  };
  static bool hears(const Observing& o, std::string_view type);
  std::map<int, Observing> observers_;
  int nextObserver_ = 1;
  int logSink_ = 0;
  std::vector<Board> boards_;
};

// Writes a JSON value with the trace's number format (at most 7 significant digits for
// fractions, no negative zero, non-finite numbers as null); objects keep their key order.
void AppendJson(std::string& out, const nlohmann::ordered_json& v);
void AppendJson(std::string& out, const nlohmann::json& v);

}  // namespace pf::app
