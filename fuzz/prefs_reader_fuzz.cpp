// libFuzzer target: the prefs file reader and its round trip.
#include "FuzzEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzentry::prefsReader(data, size);
  return 0;
}
