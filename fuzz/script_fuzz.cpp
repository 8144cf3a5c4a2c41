/*
 * Hands each libFuzzer input unchanged to the headless script parser.
 */
#include "fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pf::fuzz::ScriptInput(data, size);
  return 0;
}
