#pragma once

namespace pf::ForkSafety {

// The process-wide tables every game reads (component types, interned names, tags) keep
// their locks usable in a copy of the process that one thread makes while others run (the
// solver plays each try of a board in a fork taken on that board's worker thread): the
// forking thread holds every registered lock across the fork, lowest rank first, and the copy
// starts with them free. A lock that is taken while another is held needs the lower rank.
void Register(int rank, void (*lock)(), void (*unlock)(), void (*reset)());

}  // namespace pf::ForkSafety
