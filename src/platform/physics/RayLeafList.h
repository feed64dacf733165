#pragma once
// A broadphase set's leaves packed for rays: a tree of four boxes per node, tested at once, over
// the leaves' own boxes (a few dozen leaves: all side by side, no tree). It stands in for
// Bullet's walk of the set node by node (two boxes per node, each a cache miss), which is most of
// a ray's cost. The fixed set (a course's statics) is
// packed once and again only when it changes; the dynamic set (the runners) before the first ray
// after every step, while it is small.
//
// Results are the walk's, bit for bit: see RayLeafList.cpp.
#include <cstdint>
#include <vector>

#include "platform/physics/RayLeafStats.h"
#include "platform/physics/RayMath.h"

namespace engine::physics {
class RayLeafList {
 public:
  /// Packs the leaves of `set`. Past `maxLeaves`, or with a box out of range, the list stands
  /// aside (the set is walked).
  void build(const btDbvt& set, size_t maxLeaves);
  bool usable() const { return usable_; }
  /// The set's leaf count when it was built.
  int builtLeaves() const { return builtLeaves_; }
  /// What walkSet over the set would leave in `best` (the nearest hit so far, in and out).
  /// False when the list cannot settle it (a hit the walk might skip, a ray out of range):
  /// `best` is untouched and the caller walks.
  bool cast(const Ray& ray, const RayQuery& q, Best& best) const;

 private:
  struct Lanes;  // a ray in four lanes each
  struct alignas(16) Node {
    float mnx[4], mny[4], mnz[4], mxx[4], mxy[4], mxz[4];  // the children's boxes (unused: empty)
    int32_t child[4];                                      // >= 0 a node, < 0 leaf -1 - child
    int enters(const Lanes& l, __m128& t0) const;
  };
  static constexpr size_t kFlat = 64;  // up to this many leaves, nodes of four side by side, no tree
  bool usable_ = false;
  bool flat_ = false;
  int builtLeaves_ = -1;
  std::vector<Node> nodes_;                  // the root first
  std::vector<const btDbvtNode*> leaves_;    // Bullet's leaves
  std::vector<btCollisionObject*> objects_;  // their collision objects
  // Scratch of build().
  std::vector<btVector3> centres_;
  std::vector<uint32_t> order_;

  size_t split(size_t begin, size_t end);
  uint32_t makeNode(size_t begin, size_t end);
  // Of the leaves `at[0..n)`, all hit at `t`, the one the walk meets first.
  size_t firstInWalk(const Ray& ray, btScalar t, const uint32_t* at, size_t n) const;
};

/// Both sets of a broadphase. The dynamic set is packed again before the first ray after any
/// change; the fixed set when something may have joined or left it (`fixedStale`, or a leaf
/// count other than when it was packed: Bullet moves leaves that stopped moving into it).
struct RayLeafLists {
  static constexpr size_t kMaxFixed = 4096;
  RayLeafList fixed, moving;
  bool stale = true, fixedStale = true;
  void refresh(const btDbvtBroadphase& bp) {
    if (!stale) return;
    stale = false;
    if (fixedStale || fixed.builtLeaves() != bp.m_sets[1].m_leaves) fixed.build(bp.m_sets[1], kMaxFixed);
    fixedStale = false;
    moving.build(bp.m_sets[0], kRayLeafListMax);
  }
};

/// One collision object's part of a ray (RayCast.cpp): offers its nearest hit to `best`.
void testLeaf(btCollisionObject* co, const RayQuery& q, Best& best);
}  // namespace engine::physics
