#pragma once
// Counters of the broadphase's pair searches for moved leaves (LayerBroadphase.cpp), and a check
// that runs Bullet's own search beside each one and compares what reached the pair cache.
#include <cstdint>

namespace engine::physics {
struct PairSearchStats {
  uint64_t searches = 0;    // leaves that moved past their bounds
  uint64_t countOnly = 0;   // of those, where the dynamic set held nothing to pair with
  uint64_t counted = 0;     // of those, counted at the clean-up (the rest it did not need)
  uint64_t checked = 0;     // searched both ways (cross-check on)
  uint64_t mismatches = 0;  // of those, different pairs offered, order or count (a noted count
                            // is compared when the clean-up takes it: with the check on, all are)
};
PairSearchStats& pairSearchStats();
/// Runs Bullet's search beside every search and counts differences (slow; for tests).
void setPairSearchCrossCheck(bool on);
}  // namespace engine::physics
