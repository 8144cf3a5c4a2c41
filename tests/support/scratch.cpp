/*
 * Ties what a test sets up to an object's lifetime: the directory and the log sink come with
 * construction and go with destruction.
 */
#include "tests/support/scratch.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace pf::test {

TempDir::TempDir(const std::string& prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp fills in the X's in place, so name is the real path only afterwards.
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary directory " + name);
  path_ = name;
}

TempDir::~TempDir() {
  if (keep_) return;
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture(LogLevel least) {
  Log::SetQuiet(true);
  sink_ = Log::AddSink([this, least](LogLevel level, const std::string& text) {
    if (static_cast<int>(level) >= static_cast<int>(least)) lines.push_back(text);
  });
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

std::string LogCapture::all() const {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace pf::test
