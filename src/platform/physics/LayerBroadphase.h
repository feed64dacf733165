#pragma once
// Bullet's dynamic-tree broadphase with a cheaper pair search for a leaf that moved: the same
// walk of both trees in the same order, with the layer filter asked inline. A crowd on one spot
// makes every moving body meet every other there each step; Bullet hands each such meeting
// through three virtual calls (the tree collider, the pair cache, the filter) only for the filter
// to turn it down. The pairs the cache gets, their order and Bullet's count of meetings (which
// sizes its clean-up of stale pairs) are exactly Bullet's own.
#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
class LayerBroadphase : public btDbvtBroadphase {
 public:
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;

 private:
  std::vector<const btDbvtNode*> stack_;
  void searchPairs(const btDbvt& set, btDbvtProxy& proxy, const LayerPairFilter* filter);
};
}  // namespace engine::physics
