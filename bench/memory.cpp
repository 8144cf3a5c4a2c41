#include "child.hpp"
#include "summary.hpp"

namespace pf::bench {

MemoryFigures MeasureMemory() {
  MemoryFigures m;
  m.notes.push_back("memory runs need the headless runner");
  return m;
}

}  // namespace pf::bench
