#pragma once
#include <string>
#include <vector>

#include "app/options.hpp"

namespace pf::app {

// The program's modes and tools; each lives in its own source file.
int RunWindow(const RunOptions& options);                      // window.cpp
int RunHeadless(const RunOptions& options);                    // headless.cpp
int RunLintCommand(const std::string& contentDir);             // lint_cmd.cpp
int RunPrefsCommand(const std::vector<std::string>& args, const std::string& dataDir);  // prefs_cmd.cpp
int RunRenderCommand(const std::string& contentDir, int level, const std::string& templatePath,
                     const std::string& outFile);              // render_cmd.cpp
struct SolveOptions;
int RunSolveCommand(const SolveOptions& options);              // solve.cpp

}  // namespace pf::app
