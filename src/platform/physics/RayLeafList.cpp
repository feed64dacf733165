// The leaves of a small broadphase set, packed for rays (see RayLeafList.h).
//
// Why the results are the walk's, bit for bit. The walk (walkSet in RayCast.cpp) keeps the
// nearest hit, the first one met among equal distances, and skips a leaf only when its box
// starts beyond the best hit so far. The list finds every leaf whose box the ray enters within
// the walk's limit, with the walk's own box test lane by lane, and tests them (testLeaf, the
// walk's test) in order of entry until the entries lie beyond the nearest hit by kPackedSlack (far
// more than the rounding of a hit against its box within kPackedMaxLength). A leaf's own nearest hit
// does not depend on the limit it is tested with, so this gives the nearest distance of the
// whole set. Until the walk takes the nearest hit, its best is the next distance some other leaf
// is hit at, or farther; so it goes down to a leaf hit nearest when that leaf's box starts by
// then (checked with the walk's box test): every box above it in the tree holds its box. If one
// object holds the nearest hit, that is the walk's answer. Hits of several objects at the very
// same distance go to the one the walk meets first, found from the tree (firstInWalk), when the
// walk meets them all: their boxes start by that distance.
#include "platform/physics/RayLeafList.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {
namespace {
constexpr float kEmpty = kPackedEmpty;  // a padding slot's box
}  // namespace

RayLeafStats& rayLeafStats() {
  static RayLeafStats s;
  return s;
}

// The ray in four lanes each, for slab() on a group's four boxes at once.
struct RayLeafList::Lanes {
  __m128 ox, oy, oz, ix, iy, iz, tMax;
  Lanes(const Ray& r, btScalar limit)
      : ox(_mm_set1_ps(r.o.x())), oy(_mm_set1_ps(r.o.y())), oz(_mm_set1_ps(r.o.z())), ix(_mm_set1_ps(r.inv.x())),
        iy(_mm_set1_ps(r.inv.y())), iz(_mm_set1_ps(r.inv.z())), tMax(_mm_set1_ps(limit)) {}
};

// slab() of RayMath.h on the group's four boxes (the same operations lane by lane): a bit per box
// entered, the entries in `t0`.
inline int RayLeafList::Group::enters(const Lanes& l, __m128& t0) const {
  const __m128 ax = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mnx), l.ox), l.ix);
  const __m128 bx = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mxx), l.ox), l.ix);
  const __m128 ay = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mny), l.oy), l.iy);
  const __m128 by = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mxy), l.oy), l.iy);
  const __m128 az = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mnz), l.oz), l.iz);
  const __m128 bz = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(mxz), l.oz), l.iz);
  t0 = _mm_max_ps(_mm_max_ps(_mm_min_ps(ax, bx), _mm_min_ps(ay, by)), _mm_max_ps(_mm_min_ps(az, bz), _mm_setzero_ps()));
  const __m128 t1 = _mm_min_ps(_mm_min_ps(_mm_max_ps(ax, bx), _mm_max_ps(ay, by)), _mm_min_ps(_mm_max_ps(az, bz), l.tMax));
  return _mm_movemask_ps(_mm_cmple_ps(t0, t1));
}

void RayLeafList::build(const btDbvt& set) {
  usable_ = false;
  groups_.clear();
  outer_.clear();
  leaves_.clear();
  objects_.clear();
  capsules_.clear();
  boxes_.clear();
  builtLeaves_ = set.m_leaves;
  if (set.m_leaves < 0 || size_t(set.m_leaves) > kRayLeafListMax) return;
  if (!collectLeaves(set, leaves_, objects_)) return;
  const size_t n = leaves_.size();
  capsules_.resize(n);
  boxes_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (!unturnedCapsuleOf(objects_[i], capsules_[i])) capsules_[i].radius = 0;
    if (!unturnedBoxOf(objects_[i], boxes_[i])) boxes_[i].object = nullptr;
  }
  // Groups of four leaves side by side.
  groups_.resize((n + 3) / 4);
  for (size_t g = 0; g < groups_.size(); ++g) {
    Group& group = groups_[g];
    for (size_t c = 0; c < 4; ++c) {
      const size_t i = 4 * g + c;
      const bool used = i < n;
      const btVector3 mn = used ? leaves_[i]->volume.Mins() : btVector3(kEmpty, kEmpty, kEmpty);
      const btVector3 mx = used ? leaves_[i]->volume.Maxs() : btVector3(kEmpty, kEmpty, kEmpty);
      group.mnx[c] = mn.x();
      group.mny[c] = mn.y();
      group.mnz[c] = mn.z();
      group.mxx[c] = mx.x();
      group.mxy[c] = mx.y();
      group.mxz[c] = mx.z();
    }
  }
  // Each group's box, four to an outer group: a ray that misses a group's box misses its leaves.
  outer_.resize((groups_.size() + 3) / 4);
  for (size_t o = 0; o < outer_.size(); ++o) {
    Group& out = outer_[o];
    for (size_t c = 0; c < 4; ++c) {
      const size_t g = 4 * o + c;
      float* lanes[6] = {out.mnx, out.mny, out.mnz, out.mxx, out.mxy, out.mxz};
      if (g >= groups_.size()) {
        for (float* l : lanes) l[c] = kEmpty;
        continue;
      }
      const Group& in = groups_[g];
      const size_t used = std::min<size_t>(4, n - 4 * g);
      out.mnx[c] = *std::min_element(in.mnx, in.mnx + used);
      out.mny[c] = *std::min_element(in.mny, in.mny + used);
      out.mnz[c] = *std::min_element(in.mnz, in.mnz + used);
      out.mxx[c] = *std::max_element(in.mxx, in.mxx + used);
      out.mxy[c] = *std::max_element(in.mxy, in.mxy + used);
      out.mxz[c] = *std::max_element(in.mxz, in.mxz + used);
    }
  }
  usable_ = true;
}

bool RayLeafList::cast(const Ray& ray, const RayQuery& q, Best& best) const {
  RayLeafStats& stats = rayLeafStats();
  ++stats.sets;
  const btScalar limit = best.t;
  if (!packedRay(q, limit)) return false;

  // The leaves whose box the ray enters within the limit, nearest entry first.
  struct Entered {
    float t;
    uint32_t leaf;
  } entered[kRayLeafListMax];
  size_t n = 0;
  const Lanes lanes(ray, limit);
  alignas(16) float t0s[4];
  for (size_t o = 0; o < outer_.size(); ++o) {
    __m128 ot;
    for (int om = outer_[o].enters(lanes, ot); om; om &= om - 1) {
      const size_t g = 4 * o + size_t(__builtin_ctz(unsigned(om)));
      __m128 t0;
      int m = groups_[g].enters(lanes, t0);
      if (!m) continue;
      _mm_store_ps(t0s, t0);
      for (; m; m &= m - 1) {
        const int c = __builtin_ctz(unsigned(m));
        entered[n++] = {t0s[c], uint32_t(4 * g) + uint32_t(c)};
      }
    }
  }
  for (size_t k = 1; k < n; ++k)
    for (size_t j = k; j > 0 && entered[j].t < entered[j - 1].t; --j) std::swap(entered[j], entered[j - 1]);
  LeafHits hits(limit);
  for (size_t k = 0; k < n && entered[k].t <= hits.reach(); ++k) {
    const uint32_t leaf = entered[k].leaf;
    if (capsules_[leaf].radius > 0 && capsules_[leaf].holds(q.origin)) continue;  // testLeaf's first check
    hits.test(boxes_[leaf], objects_[leaf], leaf, ray, q);
  }
  auto enters = [&](uint32_t leaf, btScalar limit, btScalar& te) { return slab(leaves_[leaf]->volume, ray, limit, te); };
  if (!hits.settle(ray, leaves_, enters, best, stats.ties)) return false;
  ++stats.settled;
  return true;
}

bool collectLeaves(const btDbvt& set, std::vector<const btDbvtNode*>& leaves, std::vector<btCollisionObject*>& objects) {
  struct Collect : btDbvt::ICollide {
    std::vector<const btDbvtNode*>& out;
    explicit Collect(std::vector<const btDbvtNode*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(leaf); }
  } collect(leaves);
  if (set.m_root) btDbvt::enumLeaves(set.m_root, collect);
  for (const btDbvtNode* leaf : leaves) {
    if (!packedBox(leaf->volume.Mins(), leaf->volume.Maxs())) return false;
    objects.push_back(static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject));
  }
  return true;
}

}  // namespace engine::physics
