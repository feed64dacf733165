#pragma once
// Bullet's dynamic-tree broadphase with a cheaper pair search for a leaf that moved: the same
// walk of both trees in the same order, with the layer filter asked inline. A crowd on one spot
// makes every moving body meet every other there each step; Bullet hands each such meeting
// through three virtual calls (the tree collider, the pair cache, the filter) only for the filter
// to turn it down. The pairs the cache gets, their order and Bullet's count of meetings (which
// sizes its clean-up of stale pairs) are exactly Bullet's own. Where nothing in the dynamic set
// could pair with the moved body (all bodies on layers its layer ignores, as a crowd of runners),
// that part of the search only adds to the count, and the count is read once, by the clean-up,
// which looks at no more than all the pairs: so that part is not walked at once but noted, and
// counted at the clean-up only as far as the count can still change the clean-up (usually not
// at all: a pile of k bodies meets k² times per step, against about one pair per body).
#include "platform/physics/PhysicsInternal.h"

namespace engine::physics {
class LayerBroadphase : public btDbvtBroadphase {
 public:
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void resetPool(btDispatcher* dispatcher) override;
  /// Proxies' groups were rewritten (bodies' layers): the census of the dynamic set is retaken.
  void groupsChanged() { censusStale_ = true; }

 private:
  std::vector<const btDbvtNode*> stack_;
  const btOverlapFilterCallback* seenFilter_ = nullptr;  // the cache's filter, and it as ours
  const LayerPairFilter* layerFilter_ = nullptr;
  // What the dynamic set holds, as far as the pair filter is concerned: the layers of its bodies,
  // and whether anything else there could pair (a static not yet moved to the fixed set). Leaves
  // leaving the set keep it a superset; leaves joining it are added.
  bool censusStale_ = true;
  bool censusShrunk_ = false;  // leaves left the set since: a retaken census may allow more
  uint32_t bodyLayers_ = 0;
  bool others_ = false;
  void takeCensus();
  bool onlyCounts(const btBroadphaseProxy& p, const LayerPairFilter* filter) const;
  void count(const btBroadphaseProxy& p);
  void searchPairs(const btDbvt& set, btDbvtProxy& proxy, const LayerPairFilter* filter);

  // Dynamic-set searches not yet counted: the leaf's box then, and where the log of changes stood.
  struct Noted {
    int proxy;  // its id (m_uniqueId)
    btDbvtVolume box;
    size_t logFrom;
    int expected;  // the count Bullet's own walk gave (cross-check), or -1
  };
  // A change to the dynamic set while searches are noted: a proxy's leaf before it (if the proxy
  // had one there). The first change of a proxy after a noted search says what it was then.
  struct Change {
    int proxy;  // its id: ids are never reused, addresses may be
    btDbvtVolume before;
    bool existed;
  };
  std::vector<Noted> noted_;
  std::vector<Change> changes_;
  std::vector<uint32_t> seen_;  // by proxy id: the count that met the proxy's change (countAtNote)
  uint32_t countNo_ = 0;
  void logChange(const btBroadphaseProxy* proxy);
  void settleCounts();
  int countAtNote(const Noted& n);
};
}  // namespace engine::physics
