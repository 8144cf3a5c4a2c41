/*
 * Lists, reads or changes the player's stored values from the command line. The arguments are
 * checked completely, then the store is opened, then one verb runs and gives the exit code.
 * Results go to out and complaints to err, so the output of list or get can be piped; the shorter
 * overload binds them to the standard streams.
 */
#include "app/prefs_cmd.hpp"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>

#include "app/options.hpp"
#include "engine/prefs/sqlite_store.hpp"

namespace pf::app {
namespace {

constexpr const char* kUsage = "usage: pinflow prefs list | get KEY | set KEY VALUE [--data-dir DIR]\n";

// Takes the whole text or nothing: from_chars accepts no leading space or plus sign, reports a
// number that does not fit an int, and must stop exactly at the end. So "-7" gives -7, while "+7",
// "7x" and an empty text give nothing.
std::optional<int> parseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                    std::ostream& err) {
  // Check the whole command line before the store is opened, so a typo touches no file.
  const std::string verb = args.empty() ? "" : args[0];
  bool wellFormed = (verb == "list" && args.size() == 1) || (verb == "get" && args.size() == 2) ||
                    (verb == "set" && args.size() == 3);
  if (!wellFormed) {
    err << kUsage;
    return 2;
  }
  std::optional<int> value;
  if (verb == "set" && !(value = parseInt(args[2]))) {
    err << "pinflow prefs: VALUE must be a 32-bit integer (" << INT32_MIN << " to " << INT32_MAX << "), got '"
        << args[2] << "'\n";
    return 2;
  }

  const std::string dir = dataDir.empty() ? DefaultDataDir() : dataDir;
  auto store = SqliteStore::Open(dir);
  // Open has logged why; a memory store would show nothing and forget every set.
  if (!dynamic_cast<SqliteStore*>(store.get())) {
    err << "pinflow prefs: cannot use the store in " << dir << "\n";
    return 1;
  }

  if (verb == "list") {
    for (const auto& [k, v] : store->List()) out << k << "=" << v << "\n";
    return 0;
  }
  if (verb == "get") {
    auto v = store->Get(args[1]);
    // Tests whether the key exists, not its value, so a stored 0 is printed.
    if (!v) {
      err << "pinflow prefs: no key '" << args[1] << "'\n";
      return 1;
    }
    out << *v << "\n";
    return 0;
  }
  // Only set can reach this point, and value was filled when its argument was checked above.
  if (!store->Set(args[1], *value)) {
    err << "pinflow prefs: could not save " << args[1] << "\n";
    return 1;
  }
  return 0;
}

int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir) {
  return RunPrefsCommand(args, dataDir, std::cout, std::cerr);
}

}  // namespace pf::app
