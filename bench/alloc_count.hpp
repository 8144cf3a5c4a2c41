#pragma once
#include <cstdint>

namespace pf::bench {

// Heap allocations through operator new in this process so far (the benchmark program
// replaces the global allocation functions to count them).
uint64_t AllocationCount();

}  // namespace pf::bench
