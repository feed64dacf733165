#pragma once
// The nearest hits among a broadphase set's leaves tested one by one (by the leaf lists and the
// ray grid), and what the walk down the set's tree makes of them. See RayLeafList.cpp for why
// the answer is the walk's, bit for bit.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/physics/RayMath.h"

namespace engine::physics {
/// One collision object's part of a ray (RayCast.cpp): offers its nearest hit to `best`.
void testLeaf(btCollisionObject* co, const RayQuery& q, Best& best);

/// A box collider of its own object, neither trigger nor turned: its frame is the world's
/// shifted to `centre`, so a ray's local origin is origin - centre and its direction is the
/// world's (the general test's products with the unit basis give the same bits, up to the sign
/// of a zero, which no box test reads). Its object's layer is kept for as long as no layer
/// changes (the world's layer epoch).
struct UnturnedBox {
  btVector3 centre, half;
  SceneObject* object = nullptr;  // null: not such a box
  int layer = 0;
};
/// Whether `co` is such a box (RayCast.cpp).
bool unturnedBoxOf(btCollisionObject* co, UnturnedBox& box);
/// The boxes' layers taken again when the world's layer epoch moved on from `seen`.
inline void relayerBoxes(std::vector<UnturnedBox>& boxes, uint64_t& seen, uint64_t layerEpoch) {
  if (layerEpoch == seen) return;
  seen = layerEpoch;
  for (UnturnedBox& b : boxes)
    if (b.object) b.layer = b.object->layer();
}

/// A body of one unturned capsule (a character): whether a ray's origin is inside, which leaves
/// the body out of the ray, is origin - centre against the capsule (squares and a clamp: the
/// general test's bits). Radius 0: not such a body.
struct UnturnedCapsule {
  btVector3 centre;
  btScalar radius = 0, halfSegment = 0;
  bool holds(const btVector3& o) const {
    const btVector3 p = o - centre;
    const btScalar y = std::clamp(p.y(), -halfSegment, halfSegment);
    return p.x() * p.x() + (p.y() - y) * (p.y() - y) + p.z() * p.z() <= radius * radius;
  }
};
/// Whether `co` is such a body (RayCast.cpp).
bool unturnedCapsuleOf(btCollisionObject* co, UnturnedCapsule& capsule);

/// The leaves of `set` and their collision objects, in the tree's order. False when a box is
/// out of the packed sets' range (packedBox).
bool collectLeaves(const btDbvt& set, std::vector<const btDbvtNode*>& leaves, std::vector<btCollisionObject*>& objects);

class LeafHits {
 public:
  /// More leaves hit at the nearest distance than this are left to the walk.
  static constexpr size_t kMaxNearest = 64;
  explicit LeafHits(btScalar limit) : limit_(limit), next_(limit) {}

  /// Tests leaf `leaf` (the object `co`) against the ray within the limit.
  void test(btCollisionObject* co, uint32_t leaf, const RayQuery& q) {
    Best own;
    own.t = limit_;
    testLeaf(co, q, own);
    if (own.found) take(own.t, own.object, leaf);
  }
  /// The same for a leaf that is an unturned box: testLeaf's steps without the lookups. The
  /// ray's inverse direction is the box test's (1 / d wherever d is not 0: packed rays have no
  /// component small enough for it to overflow).
  void test(const UnturnedBox& b, uint32_t leaf, const Ray& ray, const RayQuery& q) {
    if (!((q.layerMask >> (b.layer & 31)) & 1u)) return;
    const btVector3 lo = q.origin - b.centre;
    btScalar t;
    if (!insideBox(b.half, lo) && rayBox(b.half, lo, q.dir, ray.inv.m_floats, limit_, t)) take(t, b.object, leaf);
  }
  /// Leaf `leaf` by the quicker test when it is an unturned box (`b.object` set), else by the general one.
  void test(const UnturnedBox& b, btCollisionObject* co, uint32_t leaf, const Ray& ray, const RayQuery& q) {
    if (b.object)
      test(b, leaf, ray, q);
    else
      test(co, leaf, q);
  }
  bool found() const { return found_; }
  btScalar nearest() const { return nearest_; }
  /// Leaves entered beyond this need no test: they are hit beyond nearest + kPackedSlack / 2.
  btScalar reach() const { return found_ ? nearest_ + kPackedSlack : limit_; }

  /// Once every leaf entered within reach() is tested: what the walk over the set leaves in
  /// `best`, `leaves` being the tested indices' tree leaves and `enters(leaf, limit, te)` the
  /// walk's box test on a leaf's box. False when that is not certain (`best` untouched: the
  /// caller walks). `ties` counts hits settled by the tree's order.
  template <class Enters>
  bool settle(const Ray& ray, const std::vector<const btDbvtNode*>& leaves, const Enters& enters, Best& best,
              uint64_t& ties) const {
    if (!found_ || (best.found && nearest_ >= best.t)) return true;  // on equal distances the earlier set's hit is met first
    if (overflow_) return false;
    // Leaves not tested are hit beyond nearest + kPackedSlack / 2.
    const btScalar next = std::min(next_, nearest_ + kPackedSlack / 2);
    btScalar te;
    size_t first = 0;
    if (!tie_) {
      // Until the walk takes one of them its best hit is `next` or farther: it goes down to any
      // of them whose box starts by then.
      while (first < nAt_ && !enters(at_[first], next, te)) ++first;
      if (first == nAt_) return false;
    } else {
      // The walk must meet every one of them, whatever it took before; the first it meets wins.
      for (size_t k = 0; k < nAt_; ++k)
        if (!enters(at_[k], nearest_, te)) return false;
      ++ties;
      for (size_t k = 1; k < nAt_; ++k) {
        const btDbvtNode* a = leaves[at_[first]];
        const btDbvtNode* b = leaves[at_[k]];
        if (walkMeetsBefore(b, depthOf(b), a, depthOf(a), ray, nearest_)) first = k;
      }
    }
    best.found = true;
    best.t = nearest_;
    best.object = hitBy_[first];
    return true;
  }

 private:
  // A leaf's own nearest hit, at `t` within the limit.
  void take(btScalar t, SceneObject* object, uint32_t leaf) {
    if (!found_ || t < nearest_) {
      if (found_) next_ = nearest_;
      found_ = true;
      tie_ = false;
      nearest_ = t;
      nAt_ = 0;
    } else if (t == nearest_) {
      tie_ |= object != hitBy_[0];
    } else {
      if (t < next_) next_ = t;
      return;
    }
    if (nAt_ == kMaxNearest) {
      overflow_ = true;
      return;
    }
    at_[nAt_] = leaf;
    hitBy_[nAt_++] = object;
  }

  btScalar limit_, next_;  // next: the nearest distance another leaf is hit at
  btScalar nearest_ = 0;
  bool found_ = false, tie_ = false, overflow_ = false;
  size_t nAt_ = 0;
  uint32_t at_[kMaxNearest];  // the leaves hit at `nearest_`
  SceneObject* hitBy_[kMaxNearest];
};
}  // namespace engine::physics
