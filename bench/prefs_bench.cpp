// Costs of the save file with hostile contents: reading a file of many numbers past double
// range, and writing a save that holds many keys.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/prefs/PrefsFile.h"

namespace {
// `n` int keys, every one holding a number too large for a double.
std::string overflowFile(int n) {
  std::string s = "{\"version\": 1, \"ints\": {";
  for (int i = 0; i < n; ++i) s += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1e999";
  return s + "}, \"floats\": {}}";
}

void BM_ReadOverflowingNumbers(benchmark::State& state) {
  const std::string text = overflowFile(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(engine::prefsfile::parse(text).problems.size());
}
BENCHMARK(BM_ReadOverflowingNumbers)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_SerializeManyKeys(benchmark::State& state) {
  engine::prefsfile::Entries e;
  for (int i = 0; i < state.range(0); ++i) e["Key" + std::to_string(i)] = {i % 2 == 1, i, float(i) / 3};
  for (auto _ : state) benchmark::DoNotOptimize(engine::prefsfile::serialize(e).size());
}
BENCHMARK(BM_SerializeManyKeys)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
