// The solver's classification of every order of every shipped board, as CI's rules check runs
// it (`pinflow solve --report --seeds 2 --jobs 2`), pinned to two cores: the wall time a 2-core
// CI machine pays for it, near enough.
#include <sched.h>

#include "child.hpp"
#include "summary.hpp"

namespace pf::bench {

SolverFigures MeasureSolver() {
  SolverFigures s;
  cpu_set_t old;
  CPU_ZERO(&old);
  if (sched_getaffinity(0, sizeof old, &old) != 0) {
    s.notes.push_back("solver: cannot read this process's cores");
    return s;
  }
  // The first two cores this process may use; the child inherits them.
  cpu_set_t two;
  CPU_ZERO(&two);
  int picked = 0;
  for (int c = 0; c < CPU_SETSIZE && picked < 2; ++c)
    if (CPU_ISSET(c, &old)) {
      CPU_SET(c, &two);
      ++picked;
    }
  if (picked < 2 || sched_setaffinity(0, sizeof two, &two) != 0) {
    s.notes.push_back("solver: cannot pin to two cores");
    return s;
  }
  std::string data = FreshDataDir("solver");
  ChildRun r = RunChild({ProgramPath(), "solve", "--report", "--seeds", "2", "--jobs", "2", "--content",
                         SourceDir() + "/content", "--json", data + "/levels.json"},
                        {{"SDL_AUDIODRIVER=dummy"}});
  sched_setaffinity(0, sizeof old, &old);
  // A board that breaks a rule is a figure of the content, not a failed measurement: the
  // report exits with 0 unless asked to check the rules.
  if (r.error.empty()) s.reportSeconds = r.seconds;
  else s.notes.push_back("solver report: " + r.error);
  return s;
}

}  // namespace pf::bench
