#pragma once
// Uniform random integers. Unseeded (from the OS) in play; the simulator and tests seed it.
#include <cstdint>

namespace engine {
class Random {
 public:
  /// Uniform integer in [lo, hi], both bounds inclusive. Returns lo when hi < lo.
  static int range(int lo, int hi);
  /// Makes every later draw reproducible.
  static void seed(uint64_t s);
  /// Seeds from the operating system (the default at start-up).
  static void seedFromSystem();
};
}  // namespace engine
