#pragma once
// The nearest hits among a broadphase set's leaves tested one by one (by the leaf lists and the
// ray grid), and what the walk down the set's tree makes of them. See RayLeafList.cpp for why
// the answer is the walk's, bit for bit.
#include <cstdint>
#include <vector>

#include "platform/physics/RayMath.h"

namespace engine::physics {
/// One collision object's part of a ray (RayCast.cpp): offers its nearest hit to `best`.
void testLeaf(btCollisionObject* co, const RayQuery& q, Best& best);

/// A box collider of its own object, neither trigger nor turned: its frame is the world's
/// shifted to `centre`, so a ray's local origin is origin - centre and its direction is the
/// world's (the general test's products with the unit basis give the same bits, up to the sign
/// of a zero, which no box test reads). Its layer is read from the object at each ray.
struct UnturnedBox {
  btVector3 centre, half;
  SceneObject* object = nullptr;  // null: not such a box
};
/// Whether `co` is such a box (RayCast.cpp).
bool unturnedBoxOf(btCollisionObject* co, UnturnedBox& box);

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
  /// The same for a leaf that is an unturned box: testLeaf's steps without the lookups.
  void test(const UnturnedBox& b, uint32_t leaf, const RayQuery& q) {
    if (!layerOk(q, b.object)) return;
    const btVector3 lo = q.origin - b.centre;
    btScalar t;
    if (!insideBox(b.half, lo) && rayBox(b.half, lo, q.dir, limit_, t)) take(t, b.object, leaf);
  }
  bool found() const { return found_; }
  btScalar nearest() const { return nearest_; }
  /// Leaves entered beyond this need no test: they are hit beyond nearest + kPackedSlack / 2.
  btScalar reach() const { return found_ ? nearest_ + kPackedSlack : limit_; }

  /// Once every leaf entered within reach() is tested: what the walk over the set leaves in
  /// `best`, `leaves` being the tested indices' tree leaves. False when that is not certain
  /// (`best` untouched: the caller walks). `ties` counts hits settled by the tree's order.
  bool settle(const Ray& ray, const std::vector<const btDbvtNode*>& leaves, Best& best, uint64_t& ties) const;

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
