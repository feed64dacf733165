#pragma once
// The leaves of a broadphase set too big for a leaf list (a course of a few hundred statics)
// binned into a uniform grid of cells for rays: a ray steps through the cells it crosses,
// nearest first, and tests the leaves listed there until the cells lie beyond its nearest hit,
// instead of a walk down the tree node by node.
//
// Results are the walk's, bit for bit: see RayGrid.cpp.
#include <cstdint>
#include <vector>

#include "platform/physics/RayLeafHits.h"

namespace engine::physics {
/// A set of more leaves than this is walked.
inline constexpr size_t kRayGridMax = 4096;

struct RayGridStats {
  uint64_t builds = 0;   // grids built
  uint64_t sets = 0;     // set casts asked of a usable grid
  uint64_t settled = 0;  // of those, decided by the grid
  uint64_t ties = 0;     // of those, hits of several objects at the same distance
};
RayGridStats& rayGridStats();

class RayGrid {
 public:
  /// Bins the leaves of `set`. A set small enough for a leaf list, one past kRayGridMax or with
  /// a box out of range is not binned (the grid stands aside).
  void build(const btDbvt& set);
  /// Takes the objects' layers again after a change of layers (`layerEpoch`).
  void relayer(uint64_t layerEpoch) { relayerBoxes(unturned_, layerEpoch_, layerEpoch); }
  bool usable() const { return usable_; }
  int builtLeaves() const { return builtLeaves_; }
  /// What walkSet over the set would leave in `best`; false when the grid cannot settle it
  /// (`best` untouched: the caller walks).
  bool cast(const Ray& ray, const RayQuery& q, Best& best) const;

 private:
  struct alignas(16) Box {
    float mn[4], mx[4];  // the leaf's box as the walk tests it (the fourth lanes are not read)
  };
  bool usable_ = false;
  int builtLeaves_ = -1;
  uint64_t layerEpoch_ = 0;
  btVector3 lo_, hi_;             // the cells' extent: every leaf's box, widened by the padding
  float size_[4], invSize_[4];    // a cell's size along each axis (the fourth lanes are not read)
  float lastCell_[4];             // per axis: the last cell's index
  int dims_[3];                   // cells along each axis
  std::vector<uint32_t> start_;   // cell c lists items_[start_[c] .. start_[c + 1])
  std::vector<uint16_t> items_;   // leaf indices
  std::vector<Box> boxes_;
  std::vector<const btDbvtNode*> leaves_;
  std::vector<btCollisionObject*> objects_;
  std::vector<UnturnedBox> unturned_;  // per leaf; most courses are such boxes
  // The ray each leaf was last met by (rays are cast one at a time).
  mutable std::vector<uint32_t> seen_;
  mutable uint32_t stamp_ = 0;
};
}  // namespace engine::physics
