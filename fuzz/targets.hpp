#pragma once
#include <cstddef>
#include <cstdint>

// The fuzzed entry points, shared by the libFuzzer harnesses and the regression test that
// replays every input kept under fuzz/regressions/. Each returns normally for any input: an
// error the program reports to the author (ContentError, ScriptError) is a pass; anything
// else (a crash, a sanitizer report, another exception escaping) is a finding.
namespace pf::fuzz {

// First byte chooses what the rest is read as:
//   'T' a template file, 'S' a scene file, 'H' one authoring shape,
//   's' a sprite recipe file, 'a' a sound recipe file (others: the byte modulo 5).
void ContentInput(const uint8_t* data, size_t size);
// A whole headless script (JSON Lines).
void ScriptInput(const uint8_t* data, size_t size);

}  // namespace pf::fuzz
