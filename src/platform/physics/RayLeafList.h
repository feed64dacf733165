#pragma once
// The leaves of a small broadphase set (a short course's statics, a race's few runners) packed
// for rays: their boxes side by side, tested four at a time, instead of a walk down the tree
// node by node (most of a ray's cost on a tree of a few dozen leaves).
//
// Results are the walk's, bit for bit: see RayLeafList.cpp.
#include <cstdint>
#include <vector>

#include "platform/physics/RayLeafStats.h"
#include "platform/physics/RayMath.h"

namespace engine::physics {
class RayLeafList {
 public:
  /// Copies the leaves of `set`. Past kRayLeafListMax, or with a box out of range, the list stands
  /// aside (the set is walked).
  void build(const btDbvt& set);
  bool usable() const { return usable_; }
  /// What walkSet over the set would leave in `best` (the nearest hit so far, in and out).
  /// False when the list cannot settle it (a hit the walk might skip, a ray out of range):
  /// `best` is untouched and the caller walks.
  bool cast(const Ray& ray, const RayQuery& q, Best& best) const;

 private:
  bool usable_ = false;
  size_t count_ = 0;
  // Boxes by axis, padded to a multiple of four with boxes no ray reaches.
  std::vector<float> mnx_, mny_, mnz_, mxx_, mxy_, mxz_;
  std::vector<btCollisionObject*> objects_;
  std::vector<const btDbvtNode*> leaves_;

  // Of the leaves `at[0..n)`, all hit at `t`, the one the walk meets first.
  size_t firstInWalk(const Ray& ray, btScalar t, const uint32_t* at, size_t n) const;
};

/// Both sets of a broadphase, rebuilt before the first ray after any change.
struct RayLeafLists {
  RayLeafList fixed, moving;
  bool stale = true;
  void refresh(const btDbvtBroadphase& bp) {
    if (!stale) return;
    stale = false;
    fixed.build(bp.m_sets[1]);
    moving.build(bp.m_sets[0]);
  }
};

/// One collision object's part of a ray (RayCast.cpp): offers its nearest hit to `best`.
void testLeaf(btCollisionObject* co, const RayQuery& q, Best& best);
}  // namespace engine::physics
