// libFuzzer target: the simulator's script reader.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzentry::simScript(data, size);
  return 0;
}
