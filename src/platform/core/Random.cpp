#include "platform/core/Random.h"

#include <random>

namespace engine {
namespace {
// splitmix64-seeded xoshiro-like generator: same sequence on every platform for a seed.
struct Gen {
  uint64_t s = 0x9E3779B97F4A7C15ull;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};
Gen& gen() {
  static Gen g = [] {
    Gen x;
    std::random_device rd;
    x.s = (uint64_t(rd()) << 32) ^ rd();
    return x;
  }();
  return g;
}
}  // namespace

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  const uint64_t span = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
  // Rejection sampling keeps the draw exactly uniform.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t v;
  do v = gen().next();
  while (v >= limit);
  return int(int64_t(lo) + int64_t(v % span));
}
void Random::seed(uint64_t s) { gen().s = s; }
void Random::seedFromSystem() {
  std::random_device rd;
  gen().s = (uint64_t(rd()) << 32) ^ rd();
}
}  // namespace engine
