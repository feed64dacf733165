#pragma once
// A packed copy of what rays need from the moving bodies of one collider (runners): pose, shape,
// broadphase box, object, in a uniform grid over X and Z. A ray then finds the few bodies near
// its path without walking Bullet's tree leaf by leaf through a chain of records, and rejects the
// bodies holding its origin (a crowd on one spot) four at a time.
//
// It stands in for the walk of the broadphase's dynamic set only, and only when every leaf of
// that set is one of its bodies; the fixed set (statics, bodies at rest) is walked as before.
// Results are those of the walk, bit for bit: see RayTable.cpp.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/RayCache.h"
#include "platform/physics/RayMath.h"

namespace engine::physics {
class RayTable {
 public:
  /// Poses or the broadphase changed: rebuilt before the next ray.
  void invalidate() { stale_ = true; }
  /// Game code moved one body (a respawn, say): patched in before the next ray, where the table
  /// can take it, else rebuilt.
  void bodyMoved(const BodyRec& b) {
    if (stale_ || !usable_) stale_ = true;
    else moved_.push_back(&b);
  }
  /// Rebuilds from the bodies if anything changed since the last time; `layerEpoch` is the
  /// world's (rays read objects' layers).
  void refresh(const std::vector<std::unique_ptr<BodyRec>>& bodies, const btDbvtBroadphase& bp, uint64_t layerEpoch) {
    if (layerEpoch != layerEpoch_ || stale_ || !moved_.empty()) refreshChanged(bodies, bp, layerEpoch);
  }
  /// Results of the rays cast since the last change.
  RayCache& cache() { return cache_; }
  /// Some bodies share a pose (they cast the same rays).
  bool hasTwins() const { return usable_ && groups_.size() < entries_.size(); }
  /// The dynamic set's part of a ray whose fixed-set walk left `best`. False when the table
  /// cannot decide the ray exactly (the caller then walks the dynamic set).
  bool cast(const Ray& ray, const RayQuery& q, Best& best);

 private:
  void refreshChanged(const std::vector<std::unique_ptr<BodyRec>>& bodies, const btDbvtBroadphase& bp,
                      uint64_t layerEpoch);
  struct Entry {
    btTransform pose;       // the body's world transform
    ShapeGeom geom;
    btVector3 mn, mx;       // its broadphase leaf's box
    const btDbvtNode* leaf;
    SceneObject* object;
  };
  // Bodies at the very same pose with the same shape (runners that respawned on one spot and
  // move in step) are one group: listed once, tested once. A body moved since the rebuild is left
  // in its group without its object (skipped) and gets a group of its own past looseFrom_, out of
  // the grid: every ray tests those.
  struct Group {
    uint32_t first, count;  // their entries
    btVector3 mn, mx;       // the union of their boxes
    uint32_t seen;          // last ray that tested it
  };
  bool usable_ = false;
  bool stale_ = true;
  uint64_t layerEpoch_ = ~0ull;
  RayCache cache_;
  std::vector<Entry> entries_;  // grouped
  std::vector<Group> groups_;
  uint32_t ray_ = 0;
  std::vector<const BodyRec*> moved_;  // moved since the last ray
  size_t looseFrom_ = 0;               // groups_ from here are moved bodies, not in the grid

  // Grid over X and Z: each cell lists the entries whose box (grown by a margin) overlaps it,
  // as runs of four slots in columns (padded with empty slots).
  float x0_ = 0, z0_ = 0, cell_ = 1, invCell_ = 1;
  int nx_ = 0, nz_ = 0;
  std::vector<uint32_t> cellStart_;  // nx * nz + 1 slot offsets, each a multiple of 4
  std::vector<uint32_t> scratch_;    // counts and fill positions while indexing
  struct Slots {
    std::vector<float> mnx, mny, mnz, mxx, mxy, mxz;  // box
    std::vector<float> cx, cy, cz, r2, hs;            // capsule at identity rotation, else r2 < 0
    std::vector<uint32_t> group;
    void resize(size_t n);
  } slots_;

  struct Near {
    btScalar t = 0;
    int entry = -1;             // nearest body hit so far, or none
    std::vector<int>* tied;     // every body hit at exactly that distance (ties are rare)
  };
  std::vector<int> tied_;

  void build(const std::vector<std::unique_ptr<BodyRec>>& bodies, const btDbvtBroadphase& bp);
  bool patch(const BodyRec& b, const btDbvtBroadphase& bp);
  void group();
  void index();
  int cellX(float x) const;
  int cellZ(float z) const;
  // Tests the entries listed in cell k whose box the ray enters within `limit`.
  void testCell(size_t k, const Ray& ray, const RayQuery& q, btScalar limit, Near& near);
  // The walk's tests of a group's body (once), its bodies' layers (each), unless tested already.
  void testGroup(uint32_t gi, const RayQuery& q, btScalar limit, Near& near);
  // Of the bodies hit at the same distance, the one the walk meets first; -1 if the walk could
  // skip one of them.
  int firstInWalk(const Ray& ray, btScalar t) const;
};
}  // namespace engine::physics
