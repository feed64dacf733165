// libFuzzer target: scene and template files from JSON text.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzentry::sceneLoader(data, size);
  return 0;
}
