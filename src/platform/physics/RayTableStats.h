#pragma once
// Counters of the ray casts that went through the packed body table (RayTable.cpp) rather than
// the broadphase walk, and a check that casts every ray both ways and compares the results.
// The counters are process-wide; tests and benchmarks read them.
#include <cstdint>

namespace engine::physics {
struct RayTableStats {
  uint64_t casts = 0;       // rays cast
  uint64_t fromTable = 0;   // whose moving bodies came from the table
  uint64_t fromCache = 0;   // the same query again, with nothing changed since
  uint64_t ties = 0;        // two bodies or more hit at the same distance (settled by the tree's order)
  uint64_t rebuilds = 0;    // table rebuilt before a ray (after a step, say)
  uint64_t patches = 0;     // bodies moved by game code patched in instead
  uint64_t checked = 0;     // cast both ways (cross-check on)
  uint64_t mismatches = 0;  // of those, different results (object or distance bits)
};
RayTableStats& rayTableStats();
/// Casts every ray both ways and counts differences in rayTableStats() (slow; for tests).
void setRayCrossCheck(bool on);
/// Off: every ray walks the broadphase alone, nothing remembered (the reference the
/// cross-check compares with).
void setRayTableEnabled(bool on);
}  // namespace engine::physics
