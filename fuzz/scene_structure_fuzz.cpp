// libFuzzer target: scenes built from the bytes as structured choices (FuzzEntries.h), so that
// the fuzzer reaches bindings, templates and wrong-typed names without first learning JSON.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzentry::sceneStructure(data, size);
  return 0;
}
