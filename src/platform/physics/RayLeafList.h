#pragma once
// The leaves of a small broadphase set (a short course's statics, a race's few runners) packed
// for rays: their boxes side by side in groups of four, tested at once, instead of a walk down
// the tree node by node (most of a ray's cost on a tree of a few dozen leaves).
//
// Results are the walk's, bit for bit: see RayLeafList.cpp.
#include <cstdint>
#include <vector>

#include "platform/physics/RayGrid.h"
#include "platform/physics/RayLeafHits.h"
#include "platform/physics/RayLeafStats.h"

namespace engine::physics {
class RayLeafList {
 public:
  /// Packs the leaves of `set`. Past kRayLeafListMax, or with a box out of range, the list
  /// stands aside (the set is walked).
  void build(const btDbvt& set);
  bool usable() const { return usable_; }
  /// Takes the boxes' layers again after a change of layers (`layerEpoch`).
  void relayer(uint64_t layerEpoch) { relayerBoxes(boxes_, layerEpoch_, layerEpoch); }
  /// The set's leaf count when it was built.
  int builtLeaves() const { return builtLeaves_; }
  /// What walkSet over the set would leave in `best` (the nearest hit so far, in and out).
  /// False when the list cannot settle it (a hit the walk might skip, a ray out of range):
  /// `best` is untouched and the caller walks.
  bool cast(const Ray& ray, const RayQuery& q, Best& best) const;

 private:
  struct Lanes;  // a ray in four lanes each
  struct alignas(16) Group {
    float mnx[4], mny[4], mnz[4], mxx[4], mxy[4], mxz[4];  // four leaves' boxes (padding: empty)
    int enters(const Lanes& l, __m128& t0) const;
  };
  bool usable_ = false;
  int builtLeaves_ = -1;
  uint64_t layerEpoch_ = 0;
  std::vector<Group> groups_;                // leaf i in group i / 4
  std::vector<Group> outer_;                 // group g's box (around its leaves') in outer_[g / 4]
  std::vector<const btDbvtNode*> leaves_;    // Bullet's leaves
  std::vector<btCollisionObject*> objects_;  // their collision objects
  std::vector<UnturnedCapsule> capsules_;    // per leaf: rays from inside such a body leave it out
  std::vector<UnturnedBox> boxes_;           // per leaf: a course's boxes, tested without lookups
};

/// Both sets of a broadphase. The dynamic set is packed again before the first ray after any
/// change; the fixed set when something may have joined or left it (`fixedStale`, or a leaf
/// count other than when it was packed: Bullet moves leaves that stopped moving into it).
/// A fixed set too big for a list goes into a grid instead.
struct RayLeafLists {
  RayLeafList fixed, moving;
  RayGrid fixedGrid;
  bool stale = true, fixedStale = true;
  void refresh(const btDbvtBroadphase& bp, uint64_t layerEpoch) {
    fixed.relayer(layerEpoch);
    moving.relayer(layerEpoch);
    fixedGrid.relayer(layerEpoch);
    if (!stale) return;
    stale = false;
    if (fixedStale || fixed.builtLeaves() != bp.m_sets[1].m_leaves) {
      fixed.build(bp.m_sets[1]);
      fixedGrid.build(bp.m_sets[1]);
    }
    fixedStale = false;
    moving.build(bp.m_sets[0]);
  }
};
}  // namespace engine::physics
