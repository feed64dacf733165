#pragma once
// Counters of the rays the leaf lists of small broadphase sets settled (RayLeafList.cpp) rather
// than the broadphase walk. Process-wide; tests and benchmarks read them.
#include <cstddef>
#include <cstdint>

namespace engine::physics {
/// A set of more leaves than this is walked.
inline constexpr size_t kRayLeafListMax = 64;

struct RayLeafStats {
  uint64_t sets = 0;     // set casts asked of a usable list
  uint64_t settled = 0;  // of those, decided by the list
  uint64_t ties = 0;     // of those, hits of several objects at the same distance (settled by the tree's order)
};
RayLeafStats& rayLeafStats();
}  // namespace engine::physics
